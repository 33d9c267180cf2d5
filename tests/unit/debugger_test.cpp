// The debugger: stepping back through the undo log, and the goal runs (step over, step out,
// run to cursor) with where they stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cpu.h"
#include "model/memory_blocks.h"
#include "run/cpu_commands.h"
#include "run/debug_commands.h"
#include "run/simulation.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::Machine;
using testing::RealInstructionSet;
using testing::RecordingHost;

// The whole machine the undo log restores.
struct Snapshot {
    std::array<std::uint8_t, 9> reg;
    std::uint8_t flags;
    std::uint16_t sp, pc;
    std::int64_t tstates;
    std::array<std::uint8_t, 0x10000> memory;
};

Snapshot Take(const MachineState& m) { return {m.Reg, m.Flags, m.SP, m.PC, m.TStates, m.Memory}; }

// Empty when equal; otherwise names what differs, so that a failure prints a line, not 64 KiB.
std::string Differences(const Snapshot& want, const Snapshot& got) {
    std::string text;
    if (want.reg != got.reg) text += "registers ";
    if (want.flags != got.flags) text += "flags ";
    if (want.sp != got.sp) text += "SP ";
    if (want.pc != got.pc) text += "PC ";
    if (want.tstates != got.tstates) text += "T-states ";
    for (std::size_t i = 0; i < want.memory.size(); ++i) {
        if (want.memory[i] != got.memory[i]) {
            text += "memory at " + std::to_string(i);
            break;
        }
    }
    return text;
}

struct UndoCase {
    const char* name;
    const char* source;
};

const UndoCase kUndoCases[] = {
    {"push_pop", "LXI SP,2000H\r\nLXI B,1234H\r\nPUSH B\r\nPUSH PSW\r\nPOP D\r\nPOP H\r\nHLT\r\n"},
    {"call_ret", "LXI SP,2000H\r\nCALL SUB\r\nHLT\r\nSUB: MVI A,5\r\nCNZ SUB2\r\nRET\r\n"
                 "SUB2: RZ\r\nRET\r\n"},
    {"shld_stax", "LXI H,0ABCDH\r\nSHLD 3000H\r\nLXI B,3001H\r\nMVI A,77H\r\nSTAX B\r\n"
                  "STA 3002H\r\nHLT\r\n"},
    {"xthl", "LXI SP,2000H\r\nLXI H,1111H\r\nPUSH H\r\nLXI H,2222H\r\nXTHL\r\nXTHL\r\nHLT\r\n"},
    {"daa_flags", "MVI A,99H\r\nADI 1\r\nDAA\r\nSTC\r\nCMC\r\nSBI 7FH\r\nDAA\r\nHLT\r\n"},
    {"memory_by_hl", "LXI H,3000H\r\nMVI M,1\r\nINR M\r\nDCR M\r\nMOV M,H\r\nHLT\r\n"},
    // 363 instructions: the way back crosses several checkpoints of the log.
    {"loop_across_checkpoints", "LXI SP,2000H\r\nLXI H,3000H\r\nMVI B,60\r\nLOOP: PUSH B\r\n"
                                "MOV M,B\r\nINX H\r\nPOP D\r\nDCR B\r\nJNZ LOOP\r\nHLT\r\n"},
    {"stack_overwrites_code_bytes", "LXI SP,1004H\r\nPUSH H\r\nPUSH B\r\nHLT\r\n"},
};

class StepBackTest : public ::testing::TestWithParam<UndoCase> {};

// Steps to the end, then back to the start: at every point on the way back the machine is
// exactly as it was at that point on the way forward.
TEST_P(StepBackTest, EveryIntermediateStateComesBack) {
    Machine machine(GetParam().source);
    ASSERT_TRUE(machine.Assemble());
    const InstructionSet& table = RealInstructionSet();
    std::vector<Snapshot> states;
    StepProgram(machine.m, table, machine.host); // starts the program, executes its first line
    states.push_back(Take(machine.m));
    while (machine.m.Running) {
        StepProgram(machine.m, table, machine.host);
        states.push_back(Take(machine.m));
    }
    ASSERT_GE(states.size(), 3u);
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        StepBackProgram(machine.m, table, machine.host);
        EXPECT_EQ(Differences(states[i], Take(machine.m)), "") << "after stepping back to " << i;
        EXPECT_TRUE(machine.m.Running);
        EXPECT_TRUE(machine.m.StepMode);
        EXPECT_TRUE(machine.host.readOnly);
    }
    // The first instruction itself is undone, then there is nothing left.
    StepBackProgram(machine.m, table, machine.host);
    EXPECT_EQ(machine.m.PC, machine.m.EntryAddress);
    EXPECT_EQ(machine.m.TStates, 0);
    StepBackProgram(machine.m, table, machine.host);
    EXPECT_EQ(machine.host.LastStatus(), "Nothing to step back to");
}

// A continuous run records as steps do: stepping back over all of it restores the start.
TEST_P(StepBackTest, ContinuousRunIsUndoneToItsStart) {
    Machine machine(GetParam().source);
    machine.Start();
    const Snapshot start = Take(machine.m);
    RunLoop(machine.m, RealInstructionSet(), machine.host, false);
    ASSERT_FALSE(machine.m.Running);
    DirtyRange restored;
    std::size_t undone = 0;
    while (Cpu(machine.m, RealInstructionSet(), machine.host).StepBack(restored)) ++undone;
    EXPECT_GT(undone, 0u);
    EXPECT_EQ(Differences(start, Take(machine.m)), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, StepBackTest, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepHistory, KeepsTheNewestInstructionsWhenFull) {
    // A loop that never ends, stopped by the budget after more instructions than the ring holds.
    constexpr const char* kLoop = "LXI B,0\r\nLOOP: INX B\r\nMOV A,C\r\nSTA 3000H\r\nJMP LOOP\r\n";
    constexpr std::uint64_t kExecuted = 1'300'000;
    Machine machine(kLoop);
    machine.Run(kExecuted);
    const std::uint64_t kept = machine.m.History.Size();
    ASSERT_GE(kept, StepHistory::kCapacity);
    ASSERT_LT(kept, kExecuted);
    DirtyRange restored;
    std::uint64_t undone = 0;
    while (Cpu(machine.m, RealInstructionSet(), machine.host).StepBack(restored)) ++undone;
    EXPECT_EQ(undone, kept);
    // The oldest instruction kept is the state after the instructions that were dropped.
    Machine reference(kLoop);
    reference.Run(kExecuted - kept);
    EXPECT_EQ(Differences(Take(reference.m), Take(machine.m)), "");
}

TEST(StepHistory, OffRecordsNothingAndForgetsWhatWasRecorded) {
    Machine machine("MVI A,1\r\nMVI A,2\r\nHLT\r\n");
    ASSERT_TRUE(machine.Assemble());
    StepProgram(machine.m, RealInstructionSet(), machine.host);
    ASSERT_FALSE(machine.m.History.Empty());
    machine.m.History.Enabled = false;
    StepProgram(machine.m, RealInstructionSet(), machine.host);
    EXPECT_TRUE(machine.m.History.Empty());
}

// What clears the log: anything that is no instruction's doing.
struct ClearCase {
    const char* name;
    void (*action)(Machine&);
};

const ClearCase kClearCases[] = {
    {"reset", [](Machine& x) { ResetCommand(x.m, x.host); }},
    {"halt", [](Machine& x) { HaltCommand(x.m, x.host); }},
    {"assemble", [](Machine& x) { x.Assemble(); }},
    {"fill", [](Machine& x) { FillMemoryBlock(x.m, "3000", "3001", "55"); }},
    {"copy", [](Machine& x) { CopyMemoryBlock(x.m, "1000", "1001", "3000"); }},
    {"memory_cell", [](Machine& x) { WriteMemory(x.m, x.host, 0x3000, 9); }},
};

class ClearHistoryTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearHistoryTest, NothingIsLeftToStepBackTo) {
    Machine machine("MVI A,1\r\nMVI A,2\r\nMVI A,3\r\nHLT\r\n");
    ASSERT_TRUE(machine.Assemble());
    StepProgram(machine.m, RealInstructionSet(), machine.host);
    StepProgram(machine.m, RealInstructionSet(), machine.host);
    ASSERT_FALSE(machine.m.History.Empty());
    GetParam().action(machine);
    EXPECT_TRUE(machine.m.History.Empty());
    StepBackProgram(machine.m, RealInstructionSet(), machine.host);
    EXPECT_EQ(machine.host.LastStatus(), "Nothing to step back to");
}

// A program started afresh after it ended begins a new log: only its first instruction.
TEST(StepHistory, FreshStartBeginsANewLog) {
    Machine machine("MVI A,1\r\nHLT\r\n");
    ASSERT_TRUE(machine.Assemble());
    for (int i = 0; i < 2; ++i) StepProgram(machine.m, RealInstructionSet(), machine.host);
    ASSERT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.History.Size(), 2u);
    StepProgram(machine.m, RealInstructionSet(), machine.host);
    EXPECT_EQ(machine.m.History.Size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Actions, ClearHistoryTest, ::testing::ValuesIn(kClearCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Goal runs: where each stops, as the source line of the next instruction.
enum class Command { StepOver, StepOut, RunToCursor };

struct GoalCase {
    const char* name;
    const char* source;
    int stepsBefore; // F8 presses first (the first one starts the program)
    Command command;
    int caretLine; // for RunToCursor
    int stopLine;  // the line of the next instruction afterwards
    bool running;  // false when the program ended on the way
    int stopSP;    // SP afterwards; -1: not checked
};

constexpr const char* kCalls = "LXI SP,2000H\r\n" // 1
                               "CALL SUB\r\n"     // 2
                               "MVI B,1\r\n"      // 3
                               "HLT\r\n"          // 4
                               "SUB: MVI A,5\r\n" // 5
                               "CALL SUB2\r\n"    // 6
                               "MVI C,2\r\n"      // 7
                               "RET\r\n"          // 8
                               "SUB2: CPI 5\r\n"  // 9
                               "RZ\r\n"           // 10
                               "RET\r\n";         // 11

// Counts down from 3 by calling itself: the call's next line is reached deeper first.
constexpr const char* kRecursion = "LXI SP,2000H\r\n" // 1
                                   "MVI A,3\r\n"      // 2
                                   "CALL DOWN\r\n"    // 3
                                   "HLT\r\n"          // 4
                                   "DOWN: DCR A\r\n"  // 5
                                   "RZ\r\n"           // 6
                                   "CALL DOWN\r\n"    // 7
                                   "MOV B,A\r\n"      // 8
                                   "RET\r\n";         // 9

constexpr const char* kBreakInSub = "LXI SP,2000H\r\n" // 1
                                    "CALL SUB\r\n"     // 2
                                    "HLT\r\n"          // 3
                                    "SUB: MVI A,1\r\n" // 4
                                    ";BREAK\r\n"       // 5
                                    "MVI A,2\r\n"      // 6
                                    "RET\r\n";         // 7

const GoalCase kGoalCases[] = {
    {"over_call", kCalls, 1, Command::StepOver, 0, 3, true, 0x2000},
    {"over_plain_line_steps", kCalls, 2, Command::StepOver, 0, 6, true, 0x1FFE},
    {"over_nested_call", kCalls, 3, Command::StepOver, 0, 7, true, 0x1FFE},
    {"over_recursive_call_passes_deeper_returns", kRecursion, 5, Command::StepOver, 0, 8, true,
     0x1FFE},
    {"over_whole_recursion", kRecursion, 2, Command::StepOver, 0, 4, true, 0x2000},
    {"over_stops_at_break", kBreakInSub, 1, Command::StepOver, 0, 6, true, 0x1FFE},
    {"out_of_outer_past_inner_return", kCalls, 2, Command::StepOut, 0, 3, true, 0x2000},
    {"out_by_conditional_return", kCalls, 4, Command::StepOut, 0, 7, true, 0x1FFE},
    {"out_of_main_runs_to_hlt", kCalls, 1, Command::StepOut, 0, 4, false, -1},
    {"cursor_on_code", kCalls, 1, Command::RunToCursor, 7, 7, true, 0x1FFE},
    {"cursor_on_blank_line_goes_to_next_code", "MVI A,1\r\n\r\n; note\r\nMVI A,2\r\nHLT\r\n", 0,
     Command::RunToCursor, 2, 4, true, -1},
    {"cursor_starts_the_program", kCalls, 0, Command::RunToCursor, 9, 9, true, 0x1FFC},
    {"cursor_never_reached_runs_to_hlt", kCalls, 2, Command::RunToCursor, 11, 4, false, -1},
};

class GoalRunTest : public ::testing::TestWithParam<GoalCase> {};

TEST_P(GoalRunTest, StopsOnTheExpectedLine) {
    const GoalCase& c = GetParam();
    Machine machine(c.source);
    ASSERT_TRUE(machine.Assemble());
    const InstructionSet& table = RealInstructionSet();
    for (int i = 0; i < c.stepsBefore; ++i) StepProgram(machine.m, table, machine.host);
    switch (c.command) {
    case Command::StepOver: StepOverProgram(machine.m, table, machine.host); break;
    case Command::StepOut: StepOutProgram(machine.m, table, machine.host); break;
    case Command::RunToCursor:
        RunToCursorProgram(machine.m, table, machine.host, c.caretLine);
        break;
    }
    EXPECT_EQ(machine.m.Running, c.running);
    if (c.running) {
        EXPECT_EQ(machine.m.CurrentLine, c.stopLine);
        EXPECT_EQ(machine.m.PC, machine.m.LineAddress(c.stopLine));
        const CodeLine* code = machine.m.CodeLineAt(c.stopLine);
        ASSERT_NE(code, nullptr);
        ASSERT_FALSE(machine.host.selections.empty());
        EXPECT_EQ(machine.host.selections.back(), std::make_pair(code->Start, code->Span() - 1));
        EXPECT_TRUE(machine.m.StepMode);
        EXPECT_TRUE(machine.host.readOnly);
        if (c.stopSP >= 0) {
            EXPECT_EQ(machine.m.SP, c.stopSP);
        }
    } else {
        EXPECT_FALSE(machine.host.readOnly);
        EXPECT_EQ(machine.host.messages.back(),
                  "Program halted|Execution of the program halted normally (HLT instruction)");
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, GoalRunTest, ::testing::ValuesIn(kGoalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stepping back after a goal run goes back one instruction of it.
TEST(GoalRun, StepBackUndoesTheLastInstructionOfTheRun) {
    Machine machine(kCalls);
    ASSERT_TRUE(machine.Assemble());
    const InstructionSet& table = RealInstructionSet();
    StepProgram(machine.m, table, machine.host);
    StepOverProgram(machine.m, table, machine.host);
    ASSERT_EQ(machine.m.CurrentLine, 3);
    StepBackProgram(machine.m, table, machine.host);
    EXPECT_EQ(machine.m.CurrentLine, 8); // the RET of SUB
    EXPECT_EQ(machine.m.PC, machine.m.LineAddress(8));
}

TEST(GoalRun, CursorAfterTheLastCodeSaysSo) {
    Machine machine("MVI A,1\r\nHLT\r\n\r\n");
    ASSERT_TRUE(machine.Assemble());
    RunToCursorProgram(machine.m, RealInstructionSet(), machine.host, 3);
    EXPECT_EQ(machine.host.LastStatus(), "No code at or after the cursor");
    EXPECT_FALSE(machine.m.Running);
}

// F7 after an animation walks back through it, one instruction at a time.
TEST(Animate, StepBackWalksBackThroughTheAnimation) {
    Machine machine(kUndoCases[0].source); // push_pop
    MachineState& m = machine.m;
    ASSERT_TRUE(machine.Assemble());
    m.AnimationSpeed = kFastestAnimation;
    std::vector<Snapshot> states{Take(m)};
    machine.host.onWait = [&](int wait) {
        states.push_back(Take(m));
        if (wait == 4) m.StopRequested = true;
    };
    machine.Simulate(SimulationMode::Animate);
    ASSERT_TRUE(m.Running);
    ASSERT_EQ(states.size(), 5u);
    // The state before the first instruction is the entry's.
    states[0].pc = static_cast<std::uint16_t>(m.EntryAddress);
    states[0].tstates = 0;
    for (int k = 3; k >= 0; --k) {
        StepBackProgram(m, RealInstructionSet(), machine.host);
        EXPECT_EQ(Differences(states[static_cast<std::size_t>(k)], Take(m)), "") << "back to " << k;
    }
    EXPECT_TRUE(m.History.Empty());
}

struct GoalWindowCase {
    const char* name;
    int caretLine;
    double clockStep; // seconds per clock reading: 0 keeps the run within its quiet start
    int pauseAtYield; // Pause pressed at this yield inside the window; 0: never
    int windows;
    bool running;
    const char* status;
    const char* caption; // the window's button at the end; "" when no window
};

// 131,072 instructions of counting, then HLT; line 9 is never reached.
constexpr const char* kLongCount = "MVI B,0\r\n"        // 1
                                   "MVI C,0\r\n"        // 2
                                   "LOOP: DCR C\r\n"    // 3
                                   "JNZ LOOP\r\n"       // 4
                                   "DCR B\r\n"          // 5
                                   "JNZ LOOP\r\n"       // 6
                                   "MVI A,1\r\n"        // 7
                                   "HLT\r\n"            // 8
                                   "NEVER: MVI A,2\r\n" // 9
                                   "HLT\r\n";           // 10

const GoalWindowCase kGoalWindowCases[] = {
    {"short_run_shows_no_window", 7, 0.0, 0, 0, true, "Running in step mode", ""},
    {"long_run_reaches_the_goal", 7, 0.1, 0, 1, true, "Running in step mode", "Pause"},
    {"long_run_paused_in_the_window", 9, 0.1, 2, 1, true, "Execution paused", "Pause"},
    {"long_run_ends_at_hlt", 9, 0.1, 0, 1, false, "Execution finished", "Close"},
};

class GoalWindowTest : public ::testing::TestWithParam<GoalWindowCase> {};

// A goal run past its quiet start goes on in the simulation window, which closes by itself when
// the program is left suspended and stays with "Close" when the program has ended.
TEST_P(GoalWindowTest, WindowOnlyForLongRuns) {
    const GoalWindowCase& c = GetParam();
    Machine machine(kLongCount);
    MachineState& m = machine.m;
    ASSERT_TRUE(machine.Assemble());
    machine.host.clockStep = c.clockStep;
    int yieldsInWindow = 0;
    machine.host.onYield = [&](int) {
        if (machine.host.inWindow && ++yieldsInWindow == c.pauseAtYield) m.StopRequested = true;
    };
    RunToCursorProgram(m, RealInstructionSet(), machine.host, c.caretLine);
    const RecordingHost& host = machine.host;
    EXPECT_EQ(host.windowRuns, c.windows);
    EXPECT_EQ(m.Running, c.running);
    EXPECT_EQ(m.StepMode, c.running);
    EXPECT_EQ(host.readOnly, c.running);
    EXPECT_EQ(host.LastStatus(), c.status);
    EXPECT_EQ(host.captions.empty() ? "" : host.captions.back(), std::string(c.caption));
    EXPECT_EQ(host.hides, c.windows > 0 && c.running ? 1 : 0);
    // The end is told in the window, not in a message box.
    EXPECT_TRUE(host.messages.empty());
    if (c.running && c.pauseAtYield == 0) {
        EXPECT_EQ(m.CurrentLine, 7);
    }
    if (!c.running) {
        EXPECT_EQ(host.progress.back(), "Execution finished");
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, GoalWindowTest, ::testing::ValuesIn(kGoalWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
