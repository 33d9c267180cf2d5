// The 8085 instruction-set table read from InstSet.Dat: mnemonic, operand patterns and
// T-state count of each opcode. The assembler matches source lines against it; the execution
// engine takes only the T-state counts from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class MachineHost;

struct InstructionSet {
    std::array<std::string, 256> MnemonicOf{};
    std::array<std::array<std::string, 2>, 256> OperandOf{};
    // For a conditional jump, call or return: the count when its condition does not hold.
    std::array<std::uint16_t, 256> TStatesOf{};

    // Opcodes grouped by mnemonic, ascending, so the assembler does not scan all 256
    // entries for every line. Rebuilt by BuildMnemonicIndex() after loading.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> OpcodesByMnemonic;

    void BuildMnemonicIndex();
    // Opcodes with this mnemonic in ascending order, or nullptr when there are none.
    const std::vector<std::uint8_t>* OpcodesFor(std::string_view mnemonic) const;
};

// The T-states a conditional return, jump or call takes beyond TStatesOf when its condition
// holds: a return pops the return address, a jump loads the new PC, a call also pushes.
inline constexpr int kTakenReturnExtraTStates = 6;
inline constexpr int kTakenJumpExtraTStates = 3;
inline constexpr int kTakenCallExtraTStates = 9;

// The extra T-states of `opcode` when its condition holds; 0 for an unconditional opcode.
// Conditional returns are 11ccc000b, jumps 11ccc010b, calls 11ccc100b.
constexpr int TakenExtraTStates(std::uint8_t opcode) {
    switch (opcode & 0xC7) {
    case 0xC0: return kTakenReturnExtraTStates;
    case 0xC2: return kTakenJumpExtraTStates;
    case 0xC4: return kTakenCallExtraTStates;
    default: return 0;
    }
}

// The undefined opcodes of the 8085, as the check lists them.
inline constexpr std::string_view kUndefinedOpcodeList = "8 10 18 28 38 CB D9 DD ED FD ";

// The 8085's table takes some 10 KB; a file past this size is not an instruction set.
inline constexpr std::size_t kMaxInstructionSetBytes = 1024 * 1024;

struct InstructionSetLoad {
    bool ok = false;
    // When loading failed: the full message to show before the program ends.
    std::string fatalMessage;
    // When loading succeeded: the status text that reports the opcode check.
    std::string statusText;
};

// Parses the text of an instruction-set file into `table`. `fileName` names the file in
// error messages. Lines end in CR LF, LF or CR; a leading UTF-8 byte-order mark is skipped and
// a tab counts as a blank. Never throws; a malformed line makes the load fail with a message
// naming the file, the line number and what is wrong, and text over kMaxInstructionSetBytes
// fails as a whole.
InstructionSetLoad ParseInstructionSet(std::string_view text, std::string_view fileName,
                                       InstructionSet& table);

// Reads `path` into `table`, writing progress into status panel 1 through `host`.
// On failure the caller shows fatalMessage (title "Fatal error !") and ends the program.
InstructionSetLoad LoadInstructionSet(const std::string& path, InstructionSet& table,
                                      MachineHost& host);

// Reads the first of `places` that exists (see DataFilePlaces in model/data_files.h). When none
// exists, the message is "Instruction set not found - " followed by every place, joined by
// " or ", so that the user sees where the file was expected.
InstructionSetLoad LoadInstructionSetFromPlaces(const std::vector<std::string>& places,
                                                InstructionSet& table, MachineHost& host);

// The status text after loading: success or the list of opcodes that have no mnemonic.
std::string CheckInstructionSet(const InstructionSet& table);

} // namespace corvane
