// What an assembled program can be saved as: a listing for people to read, Intel HEX for
// programmers and loaders, and a raw memory image. Each is built from the AssembledProgram
// alone (plus the source text and the instruction set for the listing); nothing here touches
// the machine or a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/assembled_program.h"
#include "model/instruction_set.h"

namespace corvane {

// One line per source line: its address (4 hex digits, blank when the line has no code), two
// spaces, its code bytes (space-separated, padded to 9 characters), a space and the source
// text; each line ends in LF. When the program defines labels, a blank line, "Symbol table:"
// and one line per label follow, sorted by name: the name padded to the longest one, two
// spaces and the address. `crlfText` is the text the program was assembled from.
std::string FormatListing(const AssembledProgram& program, const InstructionSet& table,
                          std::string_view crlfText);

// The program's segments as Intel HEX: data records (type 00) of at most 16 bytes, each
// segment in its own run of records (a gap between segments is not filled), then the
// end-of-file record. Upper-case hex digits, every record ending in CR LF.
std::string FormatIntelHex(const AssembledProgram& program);

// Memory from the lowest to the highest assembled address, with the bytes between segments
// set to 00h. `startAddress` is where `bytes` begins in memory (0 when there is no code);
// `entryAddress` is the first instruction's address, -1 when there is no code.
struct BinaryImage {
    std::uint16_t startAddress = 0;
    int entryAddress = -1;
    std::vector<std::uint8_t> bytes;
};

BinaryImage BuildBinaryImage(const AssembledProgram& program);

} // namespace corvane
