// The debugger's commands beyond stepping: step back through the undo log, step over a call,
// step out of a subroutine and run to the line of the caret. Plain logic on a RunHost; each
// leaves the program suspended as a step does, with the line of the next instruction selected.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/cpu.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/run_host.h"

namespace corvane {

// Where a goal run stops besides HLT, a run-time error, a ;BREAK or a stop request.
struct RunGoal {
    // PC reaching this address (-1: none) with SP at or above MinSP (-1: any SP).
    std::int32_t Address = -1;
    std::int32_t MinSP = -1;
    // A return lifting SP above this level (-1: none).
    std::int32_t ReturnAbove = -1;
};

struct GoalRunResult {
    StopReason Reason = StopReason::None;
    bool Reached = false;
    std::uint64_t Executed = 0;
};

// The goal of "step over" at PC: the instruction after a CALL, or after a conditional call that
// the flags will take, with SP back at its level. Returns false, leaving `goal` as it was, for
// any other instruction.
bool StepOverGoal(const MachineState& m, RunGoal& goal);
// The goal of "step out": the return that lifts SP above its level now.
RunGoal StepOutGoal(const MachineState& m);
// The address of `line`'s code, or of the first line after it with code; -1 when none.
std::int32_t CursorAddress(const MachineState& m, int line);

// A goal run that lasts longer than this many seconds goes on in the simulation window, whose
// Pause button stops it; a shorter one shows no window at all.
inline constexpr double kQuietGoalRunSeconds = 0.5;

// Runs from PC (Running set) until the goal or a stop; CurrentLine ends on the line of the next
// instruction. A ;BREAK stops it with BreakpointHit set. With a `deadline` on the host's clock,
// the run also stops soon after it, with the reason Budget.
GoalRunResult RunToGoal(MachineState& m, const InstructionSet& table, MachineHost& host,
                        const RunGoal& goal,
                        double deadline = std::numeric_limits<double>::infinity());

// F7: undoes the last executed instruction, or says there is nothing to undo.
void StepBackProgram(MachineState& m, const InstructionSet& table, RunHost& host);
// Shift+F8, Ctrl+Shift+F8, Ctrl+F8 (`caretLine` counts from 1).
void StepOverProgram(MachineState& m, const InstructionSet& table, RunHost& host);
void StepOutProgram(MachineState& m, const InstructionSet& table, RunHost& host);
void RunToCursorProgram(MachineState& m, const InstructionSet& table, RunHost& host, int caretLine);

} // namespace corvane
