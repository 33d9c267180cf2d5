#include "assembler/assemble_program.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "assembler/encode_line.h"
#include "model/hex_text.h"

namespace corvane {

namespace {

struct Fixup {
    std::string label;
    int address;
    int lineStart;
};

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char &ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

int LineNumberAt(const std::string &crlfText, int position) {
    int line = 1;
    const auto end =
        static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(crlfText.size())));
    for (std::size_t i = 0; i + 1 < end; ++i)
        if (crlfText[i] == '\r' && crlfText[i + 1] == '\n')
            ++line;
    return line;
}

bool AssembleProgram(MachineState &m, const InstructionSet &table, MachineHost &host) {
    host.SetStatusText("Compiling ...");

    m.ErrorLineStart = 0;
    m.EntryAddress = -1;
    m.Breakpoints.clear();
    m.CompileErrorText.clear();
    int locationCounter = m.StartAddress;

    std::string text = host.EditorText();
    if (text.empty() || text.back() != '\n') {
        text += "\r\n";
        host.AppendEditorLineBreak();
    }
    const auto length = static_cast<int>(text.size());

    // Lines end after each CR LF. Text from the editor and from files always uses CR LF; a
    // last line that ends in a bare LF still counts as a line of its own.
    int lineCount = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            ++lineCount, ++i;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        ++lineCount;
    m.LineCount = lineCount;
    m.CodeLines.clear();
    // Rebuilt below once the map is complete; until then the engine rebuilds it on demand.
    m.AddressLine.clear();

    std::unordered_map<std::string, int> labels;
    std::vector<Fixup> fixups;

    int line = 0;
    while (m.ErrorLineStart < length) {
        ++line;
        const auto crlf = text.find("\r\n", static_cast<std::size_t>(m.ErrorLineStart));
        int textEnd;
        if (crlf == std::string::npos) {
            m.ErrorLineEnd = length;
            textEnd = text.back() == '\n' ? length - 1 : length;
        } else {
            m.ErrorLineEnd = static_cast<int>(crlf) + 2;
            textEnd = static_cast<int>(crlf);
        }

        std::string statement = UpperCase(TrimWhite(
            std::string_view(text).substr(static_cast<std::size_t>(m.ErrorLineStart),
                                          static_cast<std::size_t>(textEnd - m.ErrorLineStart))));

        if (StartsWith(statement, ";BREAK") || statement == ";#")
            m.Breakpoints.push_back(locationCounter);

        if (StartsWith(statement, ";ORG")) {
            const std::int64_t origin =
                ParseNumber(TrimWhite(std::string_view(statement).substr(4)));
            if (origin < 0 || origin > 0xFFFF) {
                m.CompileErrorText = "Invalid instruction address";
                return false;
            }
            locationCounter = static_cast<int>(origin);
        }

        if (const auto semicolon = statement.find(';'); semicolon != std::string::npos)
            statement.resize(semicolon);

        if (!statement.empty()) {
            const EncodedLine code = EncodeLine(statement, table);
            if (code.kind == EncodedLine::Kind::Error) {
                m.CompileErrorText = code.errorText;
                host.SetStatusText("Compile error");
                return false;
            }
            if (!code.lineLabel.empty() &&
                !labels.emplace(code.lineLabel, locationCounter).second) {
                m.CompileErrorText = "Duplicate label";
                return false;
            }
            if (code.kind == EncodedLine::Kind::Code) {
                if (m.EntryAddress == -1)
                    m.EntryAddress = locationCounter;
                m.CodeLines.push_back({line, locationCounter, m.ErrorLineStart, m.ErrorLineEnd});
                if (!code.labelReference.empty())
                    fixups.push_back({code.labelReference, locationCounter + 1, m.ErrorLineStart});
                for (int i = 0; i < code.length; ++i) {
                    // The last code byte may sit at FFFFh; nothing is written past it.
                    if (locationCounter > 0xFFFF) {
                        m.CompileErrorText = "Compiled code exceeds available RAM";
                        return false;
                    }
                    m.Memory[static_cast<std::size_t>(locationCounter++)] =
                        code.bytes[static_cast<std::size_t>(i)];
                }
            }
        }

        m.ErrorLineStart = m.ErrorLineEnd;
        if (line % 100 == 0) {
            host.Yield();
            if (m.StopRequested)
                return false;
        }
    }

    for (const Fixup &fixup : fixups) {
        const auto label = labels.find(fixup.label);
        if (label == labels.end()) {
            m.CompileErrorText = "Unknown label";
            m.ErrorLineStart = fixup.lineStart;
            const auto cr = text.find('\r', static_cast<std::size_t>(fixup.lineStart));
            m.ErrorLineEnd = cr == std::string::npos ? length : static_cast<int>(cr);
            return false;
        }
        m.Memory[static_cast<std::size_t>(fixup.address & 0xFFFF)] =
            static_cast<std::uint8_t>(label->second & 0xFF);
        m.Memory[static_cast<std::size_t>((fixup.address + 1) & 0xFFFF)] =
            static_cast<std::uint8_t>((label->second >> 8) & 0xFF);
    }

    BuildAddressLines(m);
    m.NeedsCompile = false;
    host.SetStatusText("");
    return true;
}

} // namespace corvane
