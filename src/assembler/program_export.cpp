/*
 * Renders an AssembledProgram three ways: a listing of each source line with its address and code
 * bytes plus a sorted symbol table, Intel HEX records, and a contiguous binary image. The listing
 * reads its bytes back from a 64K memory image and takes each instruction's length from the table
 * by opcode. It walks codeLines in step with the source lines, so codeLines must be in ascending
 * line order. The HEX text and the binary image work from the segments directly.
 */
#include "assembler/program_export.h"

#include <algorithm>

#include "assembler/encode_line.h"
#include "model/hex_text.h"

namespace corvane {

namespace {

// The program's bytes at their addresses; addresses it did not write read as 00h.
std::vector<std::uint8_t> BuildMemoryImage(const AssembledProgram& program) {
    // The mask wraps addresses, so a segment running past FFFFh continues at 0000h.
    std::vector<std::uint8_t> memory(0x10000, 0);
    for (const CodeSegment& segment : program.segments)
        for (std::size_t i = 0; i < segment.bytes.size(); ++i)
            memory[(segment.address + i) & 0xFFFF] = segment.bytes[i];
    return memory;
}

void AppendHexRecord(std::string& out, std::uint16_t address, std::uint8_t type,
                     const std::uint8_t* data, std::size_t count) {
    // The sum starts with the count, both address bytes and the type. For example, 2 bytes at
    // 0100h of type 00 with data 3E 01 sum to 42h, giving checksum BEh.
    unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + type;
    out += ':';
    out += HexPad(count, 2);
    out += HexPad(address, 4);
    out += HexPad(type, 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += HexPad(data[i], 2);
        sum += data[i];
    }
    // The checksum makes the sum of all the record's bytes 0 modulo 256.
    out += HexPad((0x100 - (sum & 0xFF)) & 0xFF, 2);
    out += "\r\n";
}

} // namespace

std::string FormatListing(const AssembledProgram& program, const InstructionSet& table,
                          std::string_view crlfText) {
    const std::vector<std::uint8_t> memory = BuildMemoryImage(program);
    std::string out;
    auto code = program.codeLines.begin();
    std::size_t start = 0;
    // After the last line, start lands two past the text's end, which also ends the loop.
    for (int line = 1; line <= program.lineCount && start <= crlfText.size(); ++line) {
        const std::size_t crlf = crlfText.find("\r\n", start);
        const std::size_t end = crlf == std::string_view::npos ? crlfText.size() : crlf;
        std::string_view source = crlfText.substr(start, end - start);
        if (!source.empty() && source.back() == '\n')
            source.remove_suffix(1); // a last line that ends in a bare LF
        start = end + 2;
        while (code != program.codeLines.end() && code->Line < line) ++code;
        std::string address(4, ' '), bytes;
        if (code != program.codeLines.end() && code->Line == line) {
            const int at = code->Address;
            address = HexPad(static_cast<std::uint64_t>(at), 4);
            // Length and bytes come from the memory image, so they show what finally sits at that
            // address.
            const int length =
                InstructionLength(table, memory[static_cast<std::size_t>(at & 0xFFFF)]);
            for (int i = 0; i < length; ++i)
                bytes +=
                    (i ? " " : "") + HexPad(memory[static_cast<std::size_t>((at + i) & 0xFFFF)], 2);
        }
        // Three bytes take 8 characters, so the column keeps at least one trailing blank. Anything
        // longer is cut to 9 characters.
        bytes.resize(9, ' ');
        out += address + "  " + bytes + ' ';
        out += source;
        out += '\n';
    }
    if (!program.labels.empty()) {
        // The sort works on a copy and orders names by plain string comparison.
        std::vector<ProgramLabel> labels = program.labels;
        std::sort(labels.begin(), labels.end(),
                  [](const ProgramLabel& a, const ProgramLabel& b) { return a.name < b.name; });
        std::size_t width = 0;
        for (const ProgramLabel& label : labels) width = std::max(width, label.name.size());
        out += "\nSymbol table:\n";
        for (const ProgramLabel& label : labels) {
            std::string name = label.name;
            name.resize(width, ' ');
            out += name + "  " + HexPad(label.address, 4) + '\n';
        }
    }
    return out;
}

std::string FormatIntelHex(const AssembledProgram& program) {
    constexpr std::size_t kRecordBytes = 16;
    std::string out;
    for (const CodeSegment& segment : program.segments) {
        for (std::size_t offset = 0; offset < segment.bytes.size(); offset += kRecordBytes) {
            const std::size_t count = std::min(kRecordBytes, segment.bytes.size() - offset);
            // A 40-byte segment at 2000h gives records at 2000h, 2010h and 2020h of 16, 16 and 8
            // bytes.
            AppendHexRecord(out, static_cast<std::uint16_t>(segment.address + offset), 0x00,
                            segment.bytes.data() + offset, count);
        }
    }
    // The end-of-file record sums to 1, so it reads ":00000001FF".
    AppendHexRecord(out, 0, 0x01, nullptr, 0);
    return out;
}

BinaryImage BuildBinaryImage(const AssembledProgram& program) {
    BinaryImage image;
    image.entryAddress = program.entryAddress;
    if (program.segments.empty()) return image;
    // Segments are ascending and do not overlap: the first begins the image, the last ends it.
    const CodeSegment& first = program.segments.front();
    const CodeSegment& last = program.segments.back();
    image.startAddress = first.address;
    // Segments of 3 bytes at 2000h and 2 bytes at 2010h give 2012h - 2000h = 18 bytes, with the
    // gap zero.
    image.bytes.assign(last.address + last.bytes.size() - first.address, 0);
    for (const CodeSegment& segment : program.segments)
        std::copy(segment.bytes.begin(), segment.bytes.end(),
                  image.bytes.begin() + (segment.address - first.address));
    return image;
}

} // namespace corvane
