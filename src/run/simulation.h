// The continuous run: assembling when needed, running until HLT, a run-time error, a
// breakpoint or the user's pause, and reporting the outcome. Plain logic; the simulation
// window supplies the RunHost.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/run_host.h"

namespace corvane {

// A continuous run from PC: executes instructions until Running is cleared or StopRequested is
// set (a breakpoint sets it, with BreakpointHit, when stopAtBreakpoints), or until
// maxInstructions have run, yielding to the host by time; CurrentLine ends on the line of the
// next instruction. Returns the number of instructions executed.
std::uint64_t RunLoop(MachineState& m, const InstructionSet& table, MachineHost& host,
                      bool stopAtBreakpoints,
                      std::uint64_t maxInstructions = std::numeric_limits<std::uint64_t>::max());

// An animation from PC: one instruction at a time, each shown as a step shows it (its line
// selected in step mode, the registers with their change marks, the memory it wrote), then a
// wait so that AnimationSpeed instructions go by per second (at kFastestAnimation, one pass of
// the user interface's events). Ends at HLT or a run-time error (Running cleared), at a ;BREAK
// (BreakpointHit and StopRequested set) or on a stop request. Returns the number of
// instructions executed.
std::uint64_t AnimateLoop(MachineState& m, const InstructionSet& table, RunHost& host);

// One simulation, as the simulation window performs it each time it is shown.
void Simulate(MachineState& m, const InstructionSet& table, RunHost& host);

// Seconds with at most two decimals, trailing zero decimals dropped, and the point with them:
// "0.5", "1.23", "2", never "2.".
std::string FormatSeconds(double seconds);

} // namespace corvane
