/*
 * Turns CR LF source text into an AssembledProgram in two passes. The first pass walks the lines,
 * applies break and ;ORG directives, encodes each code line through EncodeLine, records labels,
 * code lines and breakpoints, and writes the bytes into a CodeImage; an operand that names a label
 * is queued as a Fixup. The second pass patches each fix-up with its label's address, low byte
 * first. Every exit, success or error, takes its segments from the CodeImage, and an error also
 * carries a character range within the source.
 */
#include "assembler/assemble_program.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assembler/encode_line.h"
#include "assembler/tokenize_line.h"
#include "model/hex_text.h"
#include "model/text_helpers.h"

namespace corvane {

namespace {

// A label operand awaiting its address: `address` is where the low byte goes, one past the opcode,
// and `lineStart` locates the line for an Unknown label error.
struct Fixup {
    std::string label;
    int address;
    int lineStart;
};

// Memory as the assembly leaves it: which addresses it wrote, and the last value of each. A
// ;ORG may send later code over earlier code, and the fix-up pass patches bytes after all the
// lines, so only the final picture says what loading must write.
class CodeImage {
public:
    // One byte and one written flag for each of the 64K addresses.
    CodeImage() : m_bytes(0x10000), m_written(0x10000) {}

    void Write(int address, std::uint8_t value) {
        // The address is masked to 16 bits; m_first and m_last bound the scan in Segments.
        const auto at = static_cast<std::size_t>(address & 0xFFFF);
        m_bytes[at] = value;
        m_written[at] = 1;
        m_first = std::min(m_first, at);
        m_last = std::max(m_last, at);
    }

    // Maximal runs of written addresses, ascending.
    std::vector<CodeSegment> Segments() const {
        // With nothing written m_first exceeds m_last and the result is empty.
        std::vector<CodeSegment> segments;
        for (std::size_t at = m_first; at <= m_last && at < m_bytes.size(); ++at) {
            if (!m_written[at]) continue;
            // A run starts wherever the previous address was not written, e.g. writes at 0800h to
            // 0802h and at 0900h give two segments of three and one bytes; at = 0 never reads at -
            // 1, as the first run always starts with segments empty.
            if (segments.empty() || !m_written[at - 1])
                segments.push_back({static_cast<std::uint16_t>(at), {}});
            segments.back().bytes.push_back(m_bytes[at]);
        }
        return segments;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_written;
    std::size_t m_first = 0x10000;
    std::size_t m_last = 0;
};

// Counts CR LF pairs plus one for a last line without a final CR LF, so "A\r\nB" gives 2, "A\r\n"
// gives 1 and empty text gives 1; a bare CR or LF is not a break.
int CountLines(std::string_view text) {
    int lineCount = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') ++lineCount, ++i;
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") ++lineCount;
    return lineCount;
}

} // namespace

int LineNumberAt(const std::string& crlfText, int position) {
    int line = 1;
    const auto end =
        static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(crlfText.size())));
    for (std::size_t i = 0; i + 1 < end; ++i)
        if (crlfText[i] == '\r' && crlfText[i + 1] == '\n') ++line;
    return line;
}

AssembledProgram AssembleProgram(std::string_view text, const InstructionSet& table,
                                 std::uint16_t origin, const std::function<bool()>& keepGoing) {
    AssembledProgram program;
    program.lineCount = CountLines(text);
    const auto length = static_cast<int>(text.size());
    // An int, so it can pass FFFFh; the write loop reports that as an error.
    int locationCounter = origin;
    int lineStart = 0;
    int lineEnd = 0;
    CodeImage image;

    // Every error return records the current line's range and the bytes written so far.
    const auto fail = [&](AssemblyStatus status, std::string message) {
        program.status = status;
        program.errorText = std::move(message);
        program.errorLineStart = lineStart;
        program.errorLineEnd = lineEnd;
        program.segments = image.Segments();
        return std::move(program);
    };

    std::unordered_map<std::string, int> labels;
    std::vector<Fixup> fixups;

    int line = 0;
    while (lineStart < length) {
        ++line;
        const auto crlf = text.find("\r\n", static_cast<std::size_t>(lineStart));
        int textEnd;
        if (crlf == std::string_view::npos) {
            lineEnd = length;
            // Non-empty here because lineStart is below length; a trailing bare LF is left out of
            // the statement but stays inside the line's range.
            textEnd = text.back() == '\n' ? length - 1 : length;
        } else {
            lineEnd = static_cast<int>(crlf) + 2;
            textEnd = static_cast<int>(crlf);
        }

        // Trimming and upper-casing before splitting make mnemonics, labels and hex digits match
        // whatever their case.
        const std::string statement = UpperCase(TrimWhite(text.substr(
            static_cast<std::size_t>(lineStart), static_cast<std::size_t>(textEnd - lineStart))));
        const LineParts parts = SplitLine(statement);

        // Records the address the next code byte would take.
        if (parts.directive == Directive::Break) program.breakpoints.push_back(locationCounter);
        if (parts.directive == Directive::Org) {
            const std::int64_t address = ParseNumber(parts.origin.in(statement));
            // Addresses outside 0 to FFFFh stop the assembly.
            if (address < 0 || address > 0xFFFF)
                return fail(AssemblyStatus::ProgramError, "Invalid instruction address");
            locationCounter = static_cast<int>(address);
        }

        if (parts.hasCode()) {
            const EncodedLine code = EncodeLine(statement, parts, table);
            if (code.kind == EncodedLine::Kind::Error)
                return fail(AssemblyStatus::LineError, code.errorText);
            // emplace fails for a label already defined; the first definition keeps its address.
            if (!code.lineLabel.empty() && !labels.emplace(code.lineLabel, locationCounter).second)
                return fail(AssemblyStatus::ProgramError, "Duplicate label");
            if (!code.lineLabel.empty())
                program.labels.push_back(
                    {code.lineLabel, static_cast<std::uint16_t>(locationCounter & 0xFFFF)});
            if (code.kind == EncodedLine::Kind::Code) {
                // The first code line sets the entry address; -1 means none yet.
                if (program.entryAddress == -1) program.entryAddress = locationCounter;
                program.codeLines.push_back({line, locationCounter, lineStart, lineEnd});
                if (!code.labelReference.empty())
                    fixups.push_back({code.labelReference, locationCounter + 1, lineStart});
                // Each byte is checked before it is written, so three bytes from FFFEh write two
                // and fail on the third, with the two already in the image.
                for (int i = 0; i < code.length; ++i) {
                    // The last code byte may sit at FFFFh; nothing is written past it.
                    if (locationCounter > 0xFFFF)
                        return fail(AssemblyStatus::ProgramError,
                                    "Compiled code exceeds available RAM");
                    image.Write(locationCounter++, code.bytes[static_cast<std::size_t>(i)]);
                }
            }
        }

        lineStart = lineEnd;
        // Checked after the line is finished, so a cancel records an empty range at the next
        // line's start.
        if (line % 100 == 0 && keepGoing && !keepGoing())
            return fail(AssemblyStatus::Cancelled, "");
    }

    // Fix-ups resolve in source order, so an Unknown label error names the earliest failing
    // reference.
    for (const Fixup& fixup : fixups) {
        const auto label = labels.find(fixup.label);
        if (label == labels.end()) {
            // The range ends at the line's CR: the editor selects the line without its break.
            lineStart = fixup.lineStart;
            const auto cr = text.find('\r', static_cast<std::size_t>(fixup.lineStart));
            lineEnd = cr == std::string_view::npos ? length : static_cast<int>(cr);
            return fail(AssemblyStatus::ProgramError, "Unknown label");
        }
        // The label's address goes in low byte first, at fixup.address and the byte after it.
        image.Write(fixup.address, static_cast<std::uint8_t>(label->second & 0xFF));
        image.Write(fixup.address + 1, static_cast<std::uint8_t>((label->second >> 8) & 0xFF));
    }

    // On success the range left is that of the last line read.
    program.errorLineStart = lineStart;
    program.errorLineEnd = lineEnd;
    program.segments = image.Segments();
    return program;
}

} // namespace corvane
