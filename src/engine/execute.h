// Execution with source lines: one instruction (the Step command) or a continuous run's end
// resolved to the line of the next instruction, through the address-to-line table. The CPU
// itself (engine/cpu.h) knows nothing of lines; they are looked up only when execution stops
// or steps.
#pragma once

#include "engine/cpu.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace corvane {

inline constexpr const char* kMissingHlt = "Missing HLT. Uncompiled address reached";

// Makes the address-to-line table whole and CurrentLine lie within the program. The assembler
// and the run commands keep them so; this repairs a state edited by hand or left by a failed
// assembly.
void PrepareLineMap(MachineState& m);

// Executes the instruction at PC (or, with locateOnly, only finds and selects the source line
// of PC), then follows the source line of the next instruction; in step mode (or with
// locateOnly) the editor selects it. Ends a run by clearing Running: on HLT, or with
// RuntimeErrorText set when PC lands on an address that no source line assembled. The memory
// dump hears of the stored addresses unless a continuous run goes on with monitoring off.
void ExecuteInstruction(MachineState& m, const InstructionSet& table, MachineHost& host,
                        bool locateOnly);

// After a continuous run that started on `lineBefore`: CurrentLine becomes the line of the
// next instruction (the line after the HLT when the run halted, the line after the last one
// executed when PC left the program).
void SettleRunLine(MachineState& m, const RunResult& result, int lineBefore);

} // namespace corvane
