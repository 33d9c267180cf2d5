// The CPU menu's commands: compile, run, animate, step, insert a breakpoint mark, halt, refresh,
// reset.
#pragma once

#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/run_host.h"

namespace corvane {

void CompileProgram(MachineState& m, RunHost& host);
void RunProgram(MachineState& m, RunHost& host);
// Ctrl+F5: the simulation in Animate mode, from the entry or from the suspended program's PC.
void AnimateProgram(MachineState& m, RunHost& host);
void StepProgram(MachineState& m, const InstructionSet& table, RunHost& host);
// After a step or a run in step mode that ended the program (HLT or a run-time error): the
// editor unlocked and the message that says how it ended.
void FinishStepping(MachineState& m, RunHost& host);
void InsertBreakpoint(RunHost& host);
void HaltCommand(MachineState& m, RunHost& host);
void RefreshCommand(MachineState& m, RunHost& host);
void ResetCommand(MachineState& m, RunHost& host);

} // namespace corvane
