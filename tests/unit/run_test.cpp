// The run logic: one simulation with its messages, pause, breakpoints and resumption, and the
// CPU commands with step mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cpu.h"
#include "run/cpu_commands.h"
#include "run/debug_commands.h"
#include "run/simulation.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::Machine;
using testing::RealInstructionSet;
using testing::RecordingHost;
using Strings = std::vector<std::string>;
using Range = std::pair<int, int>;

// The break mark sits between the two MVIs. "MVI A,1\r\n" is 9 bytes and ";BREAK\r\n" is 8, so the
// second MVI's line starts at offset 17.
constexpr const char* kBreakProgram = "MVI A,1\r\n;BREAK\r\nMVI A,2\r\nHLT\r\n";

// StepProgram runs one step per call. Depending on the machine's state, that means assembling,
// starting, executing one instruction or ending, as the step tests below show.
void Step(Machine& machine) { StepProgram(machine.m, RealInstructionSet(), machine.host); }

TEST(Simulate, CompileErrorSelectsTheLineAndBeeps) {
    Machine machine("MVI A,5\r\nFOO\r\nHLT\r\n");
    machine.m.MonitorRegisters = true;
    machine.Simulate(SimulationMode::CompileAndRun);
    const RecordingHost& host = machine.host;
    EXPECT_EQ(host.progress, (Strings{"Compiling code ...", "Compiler error : Invalid Mnemonic",
                                      "Press 'Close' to see the line containing the error"}));
    EXPECT_EQ(host.status.front(), "Compiling code ...");
    EXPECT_EQ(host.LastStatus(), "Compiler error : Invalid Mnemonic");
    // Selections are (offset, length), and the length includes the line break: "FOO\r\n" starts at
    // 9 and is 5 bytes long.
    EXPECT_EQ(host.selections, (std::vector<Range>{{9, 5}}));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.captions, (Strings{"Stop", "Close"}));
    EXPECT_EQ(host.monitorChecks, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_EQ(host.registerRedraws, 1);
    EXPECT_EQ(host.hides, 0);
    EXPECT_FALSE(machine.m.Running);
    // A fresh machine has A = 0, so 0 here shows nothing was executed after the failed assembly.
    EXPECT_EQ(machine.m.A(), 0); // nothing ran
}

struct CompileOnlyCase {
    const char* name;
    // The clock readings the host returns when the assembly starts and when it ends.
    double start;
    double end;
    const char* status;
};

// The elapsed time is formatted by the same rules as FormatSeconds and put in parentheses after
// two blanks. Equal readings give no time at all, while 0.001 s still shows as "(0 sec)".
const CompileOnlyCase kCompileOnlyCases[] = {
    {"half_second", 10.0, 10.5, "Compile successful  (0.5 sec)"},
    {"two_decimals", 3.0, 4.234, "Compile successful  (1.23 sec)"},
    {"within_clock_resolution", 7.25, 7.25, "Compile successful"},
    {"fast_compile_has_no_bare_point", 3.0, 3.001, "Compile successful  (0 sec)"},
    {"quarter_second", 1.0, 1.25, "Compile successful  (0.25 sec)"},
};

class CompileOnlyTest : public ::testing::TestWithParam<CompileOnlyCase> {};

TEST_P(CompileOnlyTest, ReportsSuccessWithTheTime) {
    Machine machine("MVI A,5\r\nHLT\r\n");
    machine.host.clock = {GetParam().start, GetParam().end};
    machine.Simulate(SimulationMode::CompileOnly);
    EXPECT_EQ(machine.host.progress, (Strings{"Compiling code ...", "Compiled successfully"}));
    EXPECT_EQ(machine.host.LastStatus(), GetParam().status);
    EXPECT_EQ(machine.host.captions, (Strings{"Stop", "Close"}));
    // CompileOnly executes nothing: no T-states, A unchanged and no running program, but the
    // assembly clears NeedsCompile.
    EXPECT_EQ(machine.m.TStates, 0);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_FALSE(machine.m.NeedsCompile);
    EXPECT_EQ(machine.m.A(), 0);
}

INSTANTIATE_TEST_SUITE_P(Times, CompileOnlyTest, ::testing::ValuesIn(kCompileOnlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Simulate, RunsToHltAndReportsIt) {
    Machine machine("MVI A,5\r\nHLT\r\n");
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Compiling code ...", "Compiled successfully",
                       "Running program from address 1000 ...", "Execution finished"}));
    EXPECT_EQ(machine.host.LastStatus(), "Execution finished");
    EXPECT_NE(std::find(machine.host.status.begin(), machine.host.status.end(), "Running ..."),
              machine.host.status.end());
    // The T-state display text is fixed, while the count itself is kept in m.TStates.
    EXPECT_EQ(machine.host.tstateText, "T states : ??");
    EXPECT_EQ(machine.host.captions, (Strings{"Stop", "Pause", "Close"}));
    EXPECT_EQ(machine.host.beeps, 0);
    EXPECT_EQ(machine.host.hides, 0);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.A(), 5);
    // MVI A,5 takes 7 T-states and HLT takes 5, for a total of 12.
    EXPECT_EQ(machine.m.TStates, 12);

    // An unchanged program runs again without assembling.
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Running program from address 1000 ...", "Execution finished"}));
    EXPECT_EQ(machine.m.TStates, 12);
}

TEST(Simulate, ProgramWithoutCodeHasNothingToExecute) {
    Machine machine("; only a comment\r\n");
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Compiling code ...", "Compiled successfully", "No code to execute !"}));
    EXPECT_EQ(machine.host.LastStatus(), "No code to execute !");
    EXPECT_EQ(machine.host.beeps, 0);
    EXPECT_EQ(machine.host.captions, (Strings{"Stop", "Close"}));
    EXPECT_FALSE(machine.m.Running);
}

TEST(Simulate, RuntimeErrorIsReportedWithABeep) {
    Machine machine("MVI A,1\r\n");
    machine.Simulate(SimulationMode::CompileAndRun);
    // Without HLT, execution runs past the last MVI into an address no code was assembled for.
    const std::string error = "Runtime error : Missing HLT. Uncompiled address reached";
    EXPECT_EQ(machine.host.progress.back(), error);
    EXPECT_EQ(machine.host.LastStatus(), error);
    EXPECT_EQ(machine.host.beeps, 1);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.host.hides, 0);
}

TEST(Simulate, BreakpointSuspendsAndHidesTheWindowThenRunResumes) {
    Machine machine(kBreakProgram);
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Compiling code ...", "Compiled successfully",
                       "Running program from address 1000 ...", "Breakpoint encountered"}));
    // The run is suspended, not ended: Running stays true, the window is hidden and the editor is
    // read-only. PC waits at 1002h, the second MVI.
    EXPECT_EQ(machine.host.LastStatus(), "Breakpoint encountered - execution paused");
    EXPECT_EQ(machine.host.hides, 1);
    EXPECT_TRUE(machine.m.Running);
    EXPECT_TRUE(machine.m.BreakpointHit);
    EXPECT_TRUE(machine.host.readOnly);
    EXPECT_EQ(machine.host.selections,
              (std::vector<Range>{{17, 9}})); // the line of the next instruction
    EXPECT_EQ(machine.m.A(), 1);
    EXPECT_EQ(machine.m.PC, 0x1002);
    EXPECT_EQ(machine.host.captions.back(), "Close");

    // Running again while suspended resumes at PC without assembling. The T-state count carries
    // on: 7 before the break, then 7 and 5.
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Resuming program from address 1002 ...", "Execution finished"}));
    EXPECT_EQ(machine.m.A(), 2);
    EXPECT_EQ(machine.m.TStates, 7 + 7 + 5); // the count goes on across the resumption
    EXPECT_EQ(machine.host.hides, 1);
    EXPECT_FALSE(machine.m.Running);
}

TEST(Simulate, BreakpointBeforeTheFirstInstructionDoesNotStopTheStart) {
    // A break mark ahead of the first instruction does not stop the start, so the program runs
    // straight to HLT and the window is never hidden.
    Machine machine(";BREAK\r\nMVI A,1\r\nHLT\r\n");
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress.back(), "Execution finished");
    EXPECT_EQ(machine.host.hides, 0);
}

TEST(Simulate, EditedSuspendedProgramIsAssembledAndRestarted) {
    Machine machine(kBreakProgram);
    machine.Simulate(SimulationMode::CompileAndRun);
    ASSERT_TRUE(machine.m.Running);
    // Flagging the suspended program as changed makes the next run assemble again and restart from
    // the entry address, not resume. The count restarts and is 7 again at the break.
    machine.m.NeedsCompile = true;
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Compiling code ...", "Compiled successfully",
                       "Running program from address 1000 ...", "Breakpoint encountered"}));
    EXPECT_EQ(machine.m.TStates, 7);
}

TEST(Simulate, CompileEndsASuspendedProgram) {
    Machine machine(kBreakProgram);
    machine.Simulate(SimulationMode::CompileAndRun);
    ASSERT_TRUE(machine.m.Running);
    // Assembling while suspended ends the run and clears the count.
    machine.Simulate(SimulationMode::CompileOnly);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.host.progress, (Strings{"Compiling code ...", "Compiled successfully"}));
    EXPECT_EQ(machine.m.TStates, 0);
}

TEST(Simulate, PauseSuspendsAndRunResumesWithTheCountGoingOn) {
    Machine machine("LOOP: JMP LOOP\r\n");
    // The run yields by its clock, read after every stretch of instructions: with a second
    // between readings, after every stretch. Yields: 1 before assembling, 2 before the run
    // loop, 3 after the first stretch.
    machine.host.clockStep = 1.0;
    const std::int64_t stretch = static_cast<std::int64_t>(kInstructionsPerClockCheck);
    machine.host.onYield = [&](int n) { machine.m.StopRequested = n == 3; };
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Compiling code ...", "Compiled successfully",
                       "Running program from address 1000 ...", "Execution paused"}));
    EXPECT_EQ(machine.host.LastStatus(), "Execution paused");
    EXPECT_TRUE(machine.m.Running);
    EXPECT_FALSE(machine.m.BreakpointHit);
    EXPECT_EQ(machine.host.hides, 0);
    EXPECT_TRUE(machine.host.readOnly);
    EXPECT_EQ(machine.host.selections, (std::vector<Range>{{0, 16}}));
    EXPECT_EQ(machine.host.captions, (Strings{"Stop", "Pause", "Close"}));
    // JMP takes 10 T-states and the pause comes after one stretch of kInstructionsPerClockCheck
    // instructions.
    EXPECT_EQ(machine.m.TStates, stretch * 10);

    // Resumed: one yield before the loop, then a pause after another stretch.
    machine.host.onYield = [&](int n) { machine.m.StopRequested = n == 5; };
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Resuming program from address 1000 ...", "Execution paused"}));
    EXPECT_EQ(machine.host.captions, (Strings{"Stop", "Pause", "Close", "Pause", "Close"}));
    // Captions accumulate across both runs. The resumed run adds "Pause" and "Close" but not
    // "Stop".
    EXPECT_EQ(machine.m.TStates, 2 * stretch * 10);
    EXPECT_TRUE(machine.m.Running);
}

TEST(Simulate, StopDuringAssemblyHaltsTheCompiler) {
    std::string source;
    for (int i = 0; i < 150; ++i) source += "NOP\r\n";
    Machine machine(source + "HLT\r\n");
    // Yield 1 comes before assembling, yield 2 from the assembler at line 100.
    machine.host.onYield = [&](int n) { machine.m.StopRequested = n == 2; };
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress, (Strings{"Compiling code ...", "Compiler halted by user !"}));
    EXPECT_EQ(machine.host.LastStatus(), "Compiler halted by user !");
    EXPECT_EQ(machine.host.beeps, 1);
    EXPECT_TRUE(machine.host.selections.empty());
    EXPECT_EQ(machine.m.TStates, 0);
    // The halted assembly leaves NeedsCompile set and selects no line, because no line is at
    // fault.
    EXPECT_TRUE(machine.m.NeedsCompile);
}

TEST(Simulate, StopAfterTheAssemblersLastPollPausesAfterTheFirstInstruction) {
    Machine machine("MVI A,1\r\nMVI A,2\r\nHLT\r\n");
    machine.host.onYield = [&](int n) {
        machine.m.StopRequested = machine.m.StopRequested || n == 1;
    };
    machine.Simulate(SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress.back(), "Execution paused");
    EXPECT_EQ(machine.m.A(), 1);
    EXPECT_EQ(machine.m.TStates, 7);
    EXPECT_TRUE(machine.m.Running);
}

struct SecondsCase {
    const char* name;
    double seconds;
    const char* text;
};

// Values round to two decimals, then trailing zeros and a bare point are dropped. For example,
// 0.999 rounds to 1.00, which prints as "1", and 1.10 prints as "1.1".
const SecondsCase kSecondsCases[] = {
    {"one_decimal", 0.5, "0.5"},
    {"rounded_to_two", 1.234, "1.23"},
    {"whole_has_no_point", 2.0, "2"},
    {"rounds_up_to_whole", 0.999, "1"},
    {"tiny", 0.004, "0"},
    {"hundredths", 0.05, "0.05"},
    {"trailing_zero_dropped", 1.10, "1.1"},
    {"two_digits", 12.3, "12.3"},
    {"zero", 0.0, "0"},
    {"rounds_down_to_zero", 0.00499, "0"},
    {"whole_ten", 10.001, "10"},
};

class FormatSecondsTest : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(FormatSecondsTest, DropsTrailingZerosAndABarePoint) {
    EXPECT_EQ(FormatSeconds(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatSecondsTest, ::testing::ValuesIn(kSecondsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepProgram, FirstStepOnlyCompilesThenStepsRunToHlt) {
    Machine machine("MVI A,5\r\nHLT\r\n");
    // A simulation window is connected and its mode set before stepping. The first step then finds
    // CompileOnly and only assembles.
    machine.ConnectSimulationWindow();
    Step(machine);
    EXPECT_EQ(machine.host.simulationWindows, 1);
    EXPECT_EQ(machine.m.Mode, SimulationMode::CompileOnly);
    EXPECT_EQ(machine.host.progress, (Strings{"Compiling code ...", "Compiled successfully"}));
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.A(), 0);
    EXPECT_EQ(machine.m.TStates, 0);

    Step(machine);
    EXPECT_EQ(machine.host.simulationWindows, 1);
    EXPECT_EQ(machine.m.A(), 5);
    EXPECT_EQ(machine.m.PC, 0x1002);
    EXPECT_EQ(machine.m.TStates, 7);
    EXPECT_TRUE(machine.m.Running);
    EXPECT_TRUE(machine.m.StepMode);
    EXPECT_TRUE(machine.host.readOnly);
    EXPECT_EQ(machine.host.LastStatus(), "Running in step mode");
    // After MVI executes, PC is 1002h and the selection lights the HLT line: "HLT\r\n" starts at 9
    // and spans 5 bytes.
    EXPECT_EQ(machine.host.selections.back(), (Range{9, 5})); // the HLT's line is next
    EXPECT_TRUE(machine.host.messages.empty());

    Step(machine);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.host.LastStatus(), "Finished running in step mode");
    EXPECT_EQ(
        machine.host.messages,
        (Strings{"Program halted|Execution of the program halted normally (HLT instruction)"}));
    EXPECT_FALSE(machine.m.StepMode);
    EXPECT_FALSE(machine.host.readOnly);
    EXPECT_EQ(machine.host.selections.back(), (Range{-1, 0}));
    EXPECT_EQ(machine.m.TStates, 12);
}

TEST(StepProgram, NoCodeToExecute) {
    Machine machine("; nothing here\r\n");
    machine.ConnectSimulationWindow();
    Step(machine);
    Step(machine);
    // An empty title before the bar. After the first step has assembled, the second finds nothing
    // to execute.
    EXPECT_EQ(machine.host.messages, (Strings{"|There is no code to execute !"}));
    EXPECT_FALSE(machine.m.Running);
    // Nothing is running, so nothing stays locked.
    EXPECT_FALSE(machine.m.StepMode);
    EXPECT_FALSE(machine.host.readOnly);
    EXPECT_EQ(machine.m.TStates, 0);
}

TEST(StepProgram, RuntimeErrorEndsTheProgramWithItsOwnTitle) {
    Machine machine("MVI A,1\r\n");
    machine.ConnectSimulationWindow();
    Step(machine);
    Step(machine);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.host.LastStatus(), "Finished running in step mode");
    EXPECT_EQ(
        machine.host.messages,
        (Strings{
            "Program halted (error)|Runtime error : Missing HLT. Uncompiled address reached"}));
    EXPECT_FALSE(machine.m.StepMode);
    EXPECT_FALSE(machine.host.readOnly);
}

TEST(StepProgram, RestartsAfterAnEndedProgram) {
    Machine machine("MVI A,1\r\nHLT\r\n");
    machine.ConnectSimulationWindow();
    Step(machine);
    Step(machine);
    Step(machine);
    ASSERT_FALSE(machine.m.Running);
    // A is cleared so the next step can show that MVI A,1 was executed again from the entry
    // address.
    machine.m.A() = 0;
    Step(machine); // starts again at the entry address with a new count
    EXPECT_EQ(machine.m.A(), 1);
    EXPECT_EQ(machine.m.TStates, 7);
    EXPECT_TRUE(machine.m.Running);
}

TEST(StepProgram, StartsAfreshAfterARunThatEndedInError) {
    // The first run stores 1 at 2000h and jumps off the program; the next one finds the 1 and
    // halts normally.
    Machine machine(
        "LDA 2000H\r\nORA A\r\nJNZ DONE\r\nMVI A,1\r\nSTA 2000H\r\nJMP 3000H\r\nDONE: HLT\r\n");
    machine.Simulate(SimulationMode::CompileAndRun);
    ASSERT_EQ(machine.m.RuntimeErrorText, "Missing HLT. Uncompiled address reached");
    // The program is already assembled, so each step executes one instruction: LDA, ORA, JNZ
    // (taken) and HLT. The loop stops once the halt message arrives.
    for (int i = 0; i < 4 && machine.host.messages.empty(); ++i) Step(machine);
    EXPECT_EQ(
        machine.host.messages,
        (Strings{"Program halted|Execution of the program halted normally (HLT instruction)"}));
    // LDA 13, ORA 4, JNZ taken 10 and HLT 5. The errored run's count is not carried over.
    EXPECT_EQ(machine.m.TStates, 13 + 4 + 10 + 5);
}

TEST(StepProgram, DoesNotWarnAgainAboutAnOpcodeTheLastSimulationWarnedAbout) {
    Machine machine("OUT 01H\r\nIN 02H\r\nHLT\r\n");
    machine.Simulate(SimulationMode::CompileOnly);
    // WarnedOpcodes persists between runs, so only IN (DBh) still warns.
    machine.m.WarnedOpcodes[0xD3] = true; // as a run of this program would have left it
    machine.host.progress.clear();
    Step(machine);
    Step(machine);
    EXPECT_EQ(machine.host.progress, (Strings{"Warning : Instruction IN (DBH) not supported."}));
}

TEST(StepProgram, ContinuesASuspendedRun) {
    Machine machine(kBreakProgram);
    machine.Simulate(SimulationMode::CompileAndRun);
    ASSERT_TRUE(machine.m.Running);
    // A step from the breakpoint executes the waiting MVI A,2 (7 more T-states, 14 in all) and
    // switches the suspended run into step mode.
    Step(machine);
    EXPECT_EQ(machine.m.A(), 2);
    EXPECT_EQ(machine.m.TStates, 14);
    EXPECT_TRUE(machine.m.StepMode);
}

TEST(RunProgram, AfterStepsLeavesStepModeAndResumes) {
    Machine machine("MVI A,1\r\nMVI B,2\r\nHLT\r\n");
    machine.ConnectSimulationWindow();
    Step(machine);
    Step(machine);
    // After two steps, which assemble and then execute MVI A,1, RunProgram resumes at 1002h in
    // normal mode and unlocks the editor when the run finishes.
    RunProgram(machine.m, machine.host);
    EXPECT_FALSE(machine.m.StepMode);
    EXPECT_EQ(machine.m.Mode, SimulationMode::CompileAndRun);
    EXPECT_EQ(machine.host.progress,
              (Strings{"Resuming program from address 1002 ...", "Execution finished"}));
    EXPECT_EQ(machine.m.Reg[kRegB], 2);
    EXPECT_EQ(machine.m.TStates, 7 + 7 + 5);
    EXPECT_FALSE(machine.host.readOnly);
}

TEST(RunProgram, FromIdleStartsAtTheEntryAddress) {
    Machine machine(";ORG 2000\r\nMVI A,1\r\nHLT\r\n");
    machine.ConnectSimulationWindow();
    // From idle, RunProgram assembles first, so the run's own line is the third progress entry.
    // The second call finds nothing to assemble, so that line comes first.
    RunProgram(machine.m, machine.host);
    EXPECT_EQ(machine.host.progress.back(), "Execution finished");
    EXPECT_EQ(machine.host.progress[2], "Running program from address 2000 ...");
    RunProgram(machine.m, machine.host);
    EXPECT_EQ(machine.host.progress.front(), "Running program from address 2000 ...");
}

TEST(InsertBreakpoint, AddsTheMarkAfterTheSelectionWithoutRetypingIt) {
    Machine machine;
    InsertBreakpoint(machine.host);
    // The mark is inserted between two line breaks, so it forms a line of its own after the
    // selection.
    EXPECT_EQ(machine.host.insertions, Strings{"\r\n;BREAK\r\n"});
}

TEST(ResetCommand, DuringASuspendedRunHaltsFirstAndKeepsTheCount) {
    Machine machine(kBreakProgram);
    machine.Simulate(SimulationMode::CompileAndRun);
    ASSERT_TRUE(machine.m.Running);
    machine.m.SP = 0x1234;
    // Reset halts the suspended run (hence "Program halted"), then clears A and memory, sets PC to
    // 1000h and SP to FFF0h, and flags the program for assembly. The T-state count of 7 stays.
    ResetCommand(machine.m, machine.host);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.CurrentLine, 0);
    EXPECT_EQ(machine.host.LastStatus(), "Program halted");
    EXPECT_FALSE(machine.host.readOnly);
    EXPECT_EQ(machine.host.selections.back(), (Range{-1, 0}));
    EXPECT_EQ(machine.m.TStates, 7);
    EXPECT_EQ(machine.m.A(), 0);
    EXPECT_EQ(machine.m.Memory[0x1000], 0);
    EXPECT_EQ(machine.m.PC, 0x1000);
    EXPECT_EQ(machine.m.SP, 0xFFF0);
    EXPECT_TRUE(machine.m.NeedsCompile);
    EXPECT_EQ(machine.host.rebuilds, 2); // the simulation's, then the reset's
}

TEST(ResetCPU, WithoutMessageHaltsQuietly) {
    Machine machine(kBreakProgram);
    machine.Simulate(SimulationMode::CompileAndRun);
    ASSERT_TRUE(machine.m.Running);
    const std::size_t statusCount = machine.host.status.size();
    // With false, no status message is posted and the editor stays read-only.
    ResetCPU(machine.m, machine.host, false);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.CurrentLine, 0);
    EXPECT_EQ(machine.host.status.size(), statusCount);
    EXPECT_TRUE(machine.host.readOnly); // only the Halt with its message makes the editor editable
    EXPECT_EQ(machine.m.TStates, 7);
}

TEST(HaltCommand, AtABreakpointKeepsTheMachineState) {
    Machine machine(kBreakProgram);
    machine.Simulate(SimulationMode::CompileAndRun);
    ASSERT_TRUE(machine.m.Running);
    // Halt ends the run but keeps registers, PC, memory and the count as they were at the break.
    HaltCommand(machine.m, machine.host);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.CurrentLine, 0);
    EXPECT_EQ(machine.host.LastStatus(), "Program halted");
    EXPECT_FALSE(machine.host.readOnly);
    EXPECT_EQ(machine.host.selections.back(), (Range{-1, 0}));
    EXPECT_EQ(machine.m.A(), 1);
    EXPECT_EQ(machine.m.PC, 0x1002);
    EXPECT_EQ(machine.m.Memory[0x1000], 0x3E);
    EXPECT_EQ(machine.m.TStates, 7);
}

struct AnimateCase {
    const char* name;
    const char* source;
    int speed;
    // Counted from 1 over the recorded waits.
    int pauseAtWait; // Pause pressed during this wait; 0: never
    // At each wait: the line lit and the instructions executed so far.
    std::vector<int> litLines;
    // History.Size() at each wait, the number of instructions executed so far.
    std::vector<std::uint64_t> executed;
    bool running;
    const char* status;
};

// A loop with no end, so only a pause stops it. Its lines alternate between 1 and 2.
constexpr const char* kCountUp = "LOOP: INR A\r\nJMP LOOP\r\n";

// Three instructions give two waits, none after the last. At the break the run stops before any
// wait. After the jump to 3000h the next fetch fails, so there is only one wait. A pause during
// wait 3 leaves three instructions executed.
const AnimateCase kAnimateCases[] = {
    {"halts", "MVI A,1\r\nMVI B,2\r\nHLT\r\n", 25, 0, {2, 3}, {1, 2}, false, "Execution finished"},
    {"fastest_halts",
     "MVI A,1\r\nMVI B,2\r\nHLT\r\n",
     kFastestAnimation,
     0,
     {2, 3},
     {1, 2},
     false,
     "Execution finished"},
    {"stops_at_break",
     kBreakProgram,
     25,
     0,
     {},
     {},
     true,
     "Breakpoint encountered - execution paused"},
    {"stops_at_runtime_error",
     "MVI A,1\r\nJMP 3000H\r\nHLT\r\n",
     25,
     0,
     {2},
     {1},
     false,
     "Runtime error : Missing HLT. Uncompiled address reached"},
    {"pause", kCountUp, 25, 3, {2, 1, 2}, {1, 2, 3}, true, "Execution paused"},
    {"pause_at_fastest",
     kCountUp,
     kFastestAnimation,
     3,
     {2, 1, 2},
     {1, 2, 3},
     true,
     "Execution paused"},
};

class AnimateTest : public ::testing::TestWithParam<AnimateCase> {};

// One instruction per tick, each shown as a step shows it, until the program or the user stops.
TEST_P(AnimateTest, OneInstructionPerTick) {
    const AnimateCase& c = GetParam();
    Machine machine(c.source);
    MachineState& m = machine.m;
    m.AnimationSpeed = c.speed;
    std::vector<int> lines;
    std::vector<std::uint64_t> executed;
    // Records, at each wait, the lit line and the executed count, and presses Pause during the
    // chosen wait.
    machine.host.onWait = [&](int wait) {
        lines.push_back(m.CurrentLine);
        executed.push_back(m.History.Size());
        if (wait == c.pauseAtWait) m.StopRequested = true;
    };
    machine.Simulate(SimulationMode::Animate);
    const RecordingHost& host = machine.host;
    EXPECT_EQ(lines, c.litLines);
    EXPECT_EQ(executed, c.executed);
    // A wait per instruction but the last: the whole interval, or one pass of the events.
    ASSERT_EQ(host.waits.size(), c.litLines.size());
    // Speed 25 waits 0.04 s (1/25 s) per instruction. The fastest speed records a zero wait, which
    // only lets events pass.
    for (double wait : host.waits) EXPECT_NEAR(wait, c.speed == kFastestAnimation ? 0 : 0.04, 1e-9);
    // Registers are redrawn once per executed instruction.
    EXPECT_EQ(host.registerRedraws, static_cast<int>(m.History.Size()));
    EXPECT_EQ(m.Running, c.running);
    EXPECT_EQ(m.StepMode, c.running);
    EXPECT_EQ(host.readOnly, c.running);
    EXPECT_EQ(host.LastStatus(), c.status);
    // Suspended, the window makes way for the editor; ended, it stays with "Close".
    EXPECT_EQ(host.hides, c.running ? 1 : 0);
    EXPECT_EQ(host.captions.back(), "Close");
    if (c.running) {
        const CodeLine* code = m.CodeLineAt(m.CurrentLine);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(m.PC, code->Address);
        // When suspended, the lit line's code address equals PC, and the selection is its Start
        // with Span() - 1.
        EXPECT_EQ(host.selections.back(), std::make_pair(code->Start, code->Span() - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, AnimateTest, ::testing::ValuesIn(kAnimateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The wait between two instructions is cut into slices, and a new speed counts from the next
// slice on.
TEST(Animate, NewSpeedTakesEffectDuringTheWait) {
    Machine machine(kCountUp);
    MachineState& m = machine.m;
    m.AnimationSpeed = 1;
    machine.host.onWait = [&](int wait) {
        // At speed 1 the waits are recorded in 0.05 s slices. The second slice ends 0.1 s after
        // the first instruction, and the new speed is set during it.
        if (wait == 2) m.AnimationSpeed = 50;
        if (wait == 4) m.StopRequested = true;
    };
    machine.Simulate(SimulationMode::Animate);
    const std::vector<double>& waits = machine.host.waits;
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_NEAR(waits[0], 0.05, 1e-9);
    EXPECT_NEAR(waits[1], 0.05, 1e-9);
    // 0.1 s have gone by, past the 0.02 s of the new speed: the next instruction runs at once,
    // and the one after waits 0.02 s.
    EXPECT_NEAR(waits[2], 0.02, 1e-9);
    // Three instructions ran: the first, the one that ran at once after the speed change, and one
    // after the 0.02 s wait. The stop came during the fourth slice.
    EXPECT_EQ(m.History.Size(), 3u);
}

// Animate on a suspended program goes on from PC.
TEST(Animate, ContinuesTheSuspendedProgram) {
    Machine machine("MVI A,1\r\nMVI B,2\r\nMVI C,3\r\nHLT\r\n");
    // Assembled here, so the following step executes MVI A,1 at once and leaves PC at 1002h.
    ASSERT_TRUE(machine.Assemble());
    Step(machine);
    machine.ConnectSimulationWindow();
    machine.m.AnimationSpeed = kFastestAnimation;
    AnimateProgram(machine.m, machine.host);
    EXPECT_FALSE(machine.m.Running);
    // The count includes the instruction executed by the step: MVI A, MVI B, MVI C and HLT.
    EXPECT_EQ(machine.m.History.Size(), 4u);
    EXPECT_EQ(machine.host.progress[0], "Resuming program from address 1002 ...");
    EXPECT_EQ(machine.m.Reg[kRegC], 3);
}

// The dump's change marks hear of every stop once, whatever ran before it, and of every
// command that sets memory anew.
struct ChangeMarkCase {
    const char* name;
    // c compile, r run, s step, b step back, g run to the HLT's line, h halt, x reset.
    const char* commands;
    // The change-mark calls the host records, in order: "C" for each clear and "M" for each mark.
    const char* calls;
};

const ChangeMarkCase kChangeMarkCases[] = {
    {"compile_clears", "c", "C"},        {"run_marks_once_after_its_assembly", "r", "CM"},
    {"each_step_marks", "css", "CMM"},   {"step_back_marks", "cssb", "CMMM"},
    {"goal_run_marks_once", "cg", "CM"}, {"halt_clears", "csh", "CMC"},
    {"reset_clears", "csx", "CMCC"}, // the halt of the running program, then the reset
};

class ChangeMarkTest : public ::testing::TestWithParam<ChangeMarkCase> {};

TEST_P(ChangeMarkTest, StopsMarkAndFreshMemoryClears) {
    // The loop runs 20 times, so a run or a run to the cursor executes many instructions yet must
    // mark only once, when it stops.
    Machine machine("MVI B,20\r\nLOOP: DCR B\r\nJNZ LOOP\r\nHLT\r\n");
    machine.ConnectSimulationWindow();
    // Calls made while connecting the window are dropped, so only the commands below count.
    machine.host.changeMarks.clear();
    const InstructionSet& table = RealInstructionSet();
    for (const char* c = GetParam().commands; *c != '\0'; ++c) {
        switch (*c) {
        case 'c': machine.Simulate(SimulationMode::CompileOnly); break;
        case 'r': machine.Simulate(SimulationMode::CompileAndRun); break;
        case 's': Step(machine); break;
        case 'b': StepBackProgram(machine.m, table, machine.host); break;
        case 'g': RunToCursorProgram(machine.m, table, machine.host, 4); break;
        case 'h': HaltCommand(machine.m, machine.host); break;
        case 'x': ResetCommand(machine.m, machine.host); break;
        }
    }
    EXPECT_EQ(machine.host.changeMarks, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChangeMarkTest, ::testing::ValuesIn(kChangeMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
