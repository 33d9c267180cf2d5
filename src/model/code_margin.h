// What the editor's margin shows beside each line that assembled code: its address and its
// T-states, taken from the program map and the code just loaded into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace corvane {

// One code line's margin values. Kept as numbers, formatted on demand, so that a program of a
// million lines costs a few bytes per line.
struct MarginLine {
    int Line = 0; // from 1, as in CodeLines
    std::uint16_t Address = 0;
    std::uint16_t TStates = 0;
    // The count when a conditional jump, call or return is taken; 0 for any other opcode.
    std::uint16_t TakenTStates = 0;

    // "1000": four hex digits.
    std::string AddressText() const;
    // "7", or "7/10" for a conditional instruction: not taken, then taken.
    std::string TStatesText() const;
};

// One entry per entry of m.CodeLines, in the same order (ascending lines), for the opcode that
// Memory holds at the line's address. Call it right after the program is loaded: a run may
// change the code in memory. Where ;ORG made two lines assemble at one address, both show the
// opcode that was written last.
std::vector<MarginLine> ComputeMarginLines(const MachineState& m, const InstructionSet& table);

// The entry of `line` in `lines` (sorted by line), or nullptr when that line has no code.
const MarginLine* FindMarginLine(const std::vector<MarginLine>& lines, int line);

} // namespace corvane
