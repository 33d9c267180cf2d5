// The execution engine: one instruction at a time against the machine state, with the 8085's
// flag rules, T-state counts and tracking of the source line of the next instruction.
#pragma once

#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace corvane {

// Executes the instruction at PC (or, with locateOnly, only finds and selects the source line
// of PC). Ends a run by clearing Running: on HLT, or with RuntimeErrorText set when PC lands
// on an address that no source line assembled.
void ExecuteInstruction(MachineState &m, const InstructionSet &table, MachineHost &host,
                        bool locateOnly);

inline constexpr const char *kMissingHlt = "Missing HLT. Uncompiled address reached";

} // namespace corvane
