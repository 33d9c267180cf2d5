// corvane-cli: assembles and runs 8085 programs without a window, for checking programs in
// batch. The machine, assembler and run loop are the desktop program's own.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Exit statuses of corvane-cli. With several program files, the highest of theirs.
enum CliStatus {
    kCliHalted = 0,
    kCliAssemblyError = 1,
    kCliRuntimeError = 2,
    kCliStepLimit = 3,
    kCliUsageError = 4,     // also when the results could not be written in full
    kCliExpectMismatch = 5, // the program reached HLT, but an --expect item does not hold
};

// What an --expect item compares after the run.
enum class ExpectKind { Register, Flag, Memory };

// One item of an --expect specification. A register item names A B C D E H L (a byte) or
// BC DE HL SP PC (16 bits); a flag item names S Z AC P CY, with the value 0 or 1; a memory item
// holds the bytes expected from `address` on.
struct ExpectItem {
    ExpectKind kind = ExpectKind::Register;
    std::string name; // the register or flag in upper case; empty for memory
    std::uint16_t address = 0;
    std::vector<std::uint16_t> values;

    bool operator==(const ExpectItem&) const = default;
};

struct ExpectParse {
    std::vector<ExpectItem> items;
    // Empty when the whole specification is valid; otherwise the bad item and what is wrong.
    std::string error;
};

// Reads an --expect specification: items separated by commas, each NAME=VALUE, values in
// hexadecimal and names in either case, e.g. "A=08,CY=1,2000=25 17 01". A memory item's bytes
// are separated by blanks; bare bytes after it (",17,01", as --set writes them) continue it.
// Register and flag names win over addresses: address 000A is written "0A" or "000A".
ExpectParse ParseExpect(std::string_view spec);

// Runs the driver on `args` (without the program name). InstSet.Dat is read from
// `programDirectory` (the executable's folder), or else from ../share/corvane/ relative to it.
int RunCli(const std::vector<std::string>& args, const std::string& programDirectory,
           std::ostream& out, std::ostream& err);

} // namespace corvane
