#include "run/debug_commands.h"

#include <algorithm>

#include "engine/execute.h"
#include "engine/flags.h"
#include "model/hex_text.h"
#include "run/cpu_commands.h"

namespace corvane {

namespace {

// The host of a goal run with a deadline: at the first yield past it, the run is asked to stop
// as a pause would ask it, and the stop is then known for the deadline's.
class DeadlineHost : public MachineHost {
public:
    DeadlineHost(MachineState& machine, MachineHost& host, double deadline)
        : m(machine), m_host(host), m_deadline(deadline) {}

    bool passed() const { return m_passed; }
    void ShowRegisters(bool duringRun) override { m_host.ShowRegisters(duringRun); }
    void MemoryWritten(const DirtyRange& written) override { m_host.MemoryWritten(written); }
    double ClockSeconds() override { return m_host.ClockSeconds(); }
    void Yield() override {
        m_host.Yield();
        // A stop the user asked for during the yield is theirs.
        if (m.StopRequested || !m.Running || m_host.ClockSeconds() < m_deadline) return;
        m_passed = true;
        m.StopRequested = true;
    }

private:
    MachineState& m;
    MachineHost& m_host;
    double m_deadline;
    bool m_passed = false;
};

// The start of a command that executes: a program not yet running starts at its entry, as F8
// starts it. False when there is nothing to execute (the user has been told).
bool PrepareToExecute(MachineState& m, RunHost& host) {
    if (m.Running) return true;
    m.TStates = 0;
    if (m.EntryAddress == -1) {
        m.StepMode = false;
        host.SetEditorReadOnly(false);
        host.ShowMessage("There is no code to execute !", "");
        return false;
    }
    m.RuntimeErrorText.clear();
    m.History.Clear();
    m.Running = true;
    m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.CurrentLine = 0;
    return true;
}

// Suspended at the next instruction, as after a step: its line selected, the editor locked.
void ShowSuspended(MachineState& m, const InstructionSet& table, RunHost& host,
                   std::string_view status) {
    m.StepMode = true;
    host.SetEditorReadOnly(true);
    host.SetStatusText(status);
    ExecuteInstruction(m, table, host, true);
    host.ShowRegisters(false);
}

// The end of a goal run: suspended as after a step, or, when the program has ended, told as a
// step tells it, or as a run does in the simulation window when the run went on there.
void EndGoalRun(MachineState& m, const InstructionSet& table, RunHost& host,
                const GoalRunResult& result, bool inWindow) {
    m.StopRequested = false;
    host.RebuildMemoryGrid();
    host.MarkChangesSinceStop();
    if (m.Running) {
        ShowSuspended(m, table, host,
                      result.Reached    ? "Running in step mode"
                      : m.BreakpointHit ? "Breakpoint encountered - execution paused"
                                        : "Execution paused");
        if (inWindow) host.HideSimulationWindow();
        return;
    }
    if (!inWindow) {
        FinishStepping(m, host);
        return;
    }
    host.ClearEditorSelection();
    m.StepMode = false;
    host.SetEditorReadOnly(false);
    host.ShowRegisters(false);
    const std::string message = m.RuntimeErrorText.empty()
                                    ? std::string("Execution finished")
                                    : "Runtime error : " + m.RuntimeErrorText;
    host.AppendProgress(message);
    host.SetStatusText(message);
    if (!m.RuntimeErrorText.empty()) host.Beep();
    host.SetRunPhase(RunPhase::Finished);
}

void RunGoalCommand(MachineState& m, const InstructionSet& table, RunHost& host,
                    const RunGoal& goal) {
    m.StepMode = true;
    host.SetEditorReadOnly(true);
    host.SetStatusText("Running ... (F9 pauses)");
    host.SetTStateText("T states : ??");
    m.StopRequested = false;
    m.BreakpointHit = false;
    GoalRunResult result =
        RunToGoal(m, table, host, goal, host.ClockSeconds() + kQuietGoalRunSeconds);
    if (result.Reason != StopReason::Budget) {
        EndGoalRun(m, table, host, result, false);
        return;
    }
    // A long run: the simulation window shows it going on, and its Pause button stops it.
    host.RunInSimulationWindow([&] {
        host.SetMonitorChecks(m.MonitorMemory, m.MonitorRegisters);
        host.ClearProgress();
        host.SetRunPhase(RunPhase::Running);
        host.SetStatusText("Running ...");
        host.AppendProgress("Running program from address " + HexPad(m.PC, 4) + " ...");
        result = RunToGoal(m, table, host, goal);
        EndGoalRun(m, table, host, result, true);
    });
}

} // namespace

bool StepOverGoal(const MachineState& m, RunGoal& goal) {
    const std::uint8_t op = m.Memory[m.PC];
    // CALL is CDh, the conditional calls 11ccc100b.
    const bool call = op == 0xCD || ((op & 0xC7) == 0xC4 && ConditionMet(m.Flags, (op >> 3) & 7));
    if (!call) return false;
    goal = RunGoal{};
    goal.Address = static_cast<std::uint16_t>(m.PC + 3);
    goal.MinSP = m.SP;
    return true;
}

RunGoal StepOutGoal(const MachineState& m) {
    RunGoal goal;
    goal.ReturnAbove = m.SP;
    return goal;
}

std::int32_t CursorAddress(const MachineState& m, int line) {
    const auto found =
        std::lower_bound(m.CodeLines.begin(), m.CodeLines.end(), line,
                         [](const CodeLine& code, int wanted) { return code.Line < wanted; });
    return found != m.CodeLines.end() ? found->Address : -1;
}

GoalRunResult RunToGoal(MachineState& m, const InstructionSet& table, MachineHost& host,
                        const RunGoal& goal, double deadline) {
    PrepareLineMap(m);
    BreakpointSet userBreaks;
    for (int address : m.Breakpoints)
        if (address >= 0 && address <= 0xFFFF) userBreaks.Add(static_cast<std::uint16_t>(address));
    BreakpointSet stops = userBreaks;
    if (goal.Address >= 0 && goal.Address <= 0xFFFF)
        stops.Add(static_cast<std::uint16_t>(goal.Address));
    RunLimits limits;
    limits.Breakpoints = &stops;
    limits.ReturnAbove = goal.ReturnAbove;
    DeadlineHost timed(m, host, deadline);
    MachineHost& runHost = deadline < std::numeric_limits<double>::infinity()
                               ? static_cast<MachineHost&>(timed)
                               : host;

    const int lineBefore = m.CurrentLine;
    GoalRunResult result;
    RunResult last;
    for (;;) {
        const RunResult run = Cpu(m, table, runHost).Run(limits);
        result.Executed += run.Executed;
        last.Reason = run.Reason;
        if (run.Executed > 0) last.LastAddress = run.LastAddress;
        if (run.Reason == StopReason::StopRequested && timed.passed()) {
            m.StopRequested = false;
            last.Reason = StopReason::Budget;
        } else if (run.Reason == StopReason::Returned) {
            result.Reached = true;
        } else if (run.Reason == StopReason::Breakpoint) {
            result.Reached = m.PC == goal.Address && static_cast<std::int32_t>(m.SP) >= goal.MinSP;
            // The goal's address reached deeper in the stack (a recursive call) is passed by.
            if (!result.Reached && !userBreaks.Contains(m.PC)) continue;
            if (!result.Reached) m.BreakpointHit = true;
        }
        break;
    }
    result.Reason = last.Reason;
    last.Executed = result.Executed;
    // A Halt during the run's yield has already settled the line.
    if (last.Reason != StopReason::StopRequested || m.Running) SettleRunLine(m, last, lineBefore);
    return result;
}

void StepBackProgram(MachineState& m, const InstructionSet& table, RunHost& host) {
    // Text edited since the last assembly no longer matches the recorded program.
    if (m.NeedsCompile) m.History.Clear();
    DirtyRange restored;
    if (!Cpu(m, table, host).StepBack(restored)) {
        host.SetStatusText("Nothing to step back to");
        return;
    }
    m.Running = true;
    m.StopRequested = false;
    m.BreakpointHit = false;
    m.RuntimeErrorText.clear();
    if (!restored.Empty()) host.MemoryWritten(restored);
    host.MarkChangesSinceStop();
    PrepareLineMap(m);
    const std::int32_t line = m.AddressLine[m.PC];
    if (line >= 1 && line <= m.LineCount) m.CurrentLine = line;
    ShowSuspended(m, table, host, "Running in step mode");
}

void StepOverProgram(MachineState& m, const InstructionSet& table, RunHost& host) {
    if (m.NeedsCompile) {
        CompileProgram(m, host);
        return;
    }
    RunGoal goal;
    if (!m.Running || !StepOverGoal(m, goal)) {
        StepProgram(m, table, host);
        return;
    }
    RunGoalCommand(m, table, host, goal);
}

void StepOutProgram(MachineState& m, const InstructionSet& table, RunHost& host) {
    if (m.NeedsCompile) {
        CompileProgram(m, host);
        return;
    }
    if (!PrepareToExecute(m, host)) return;
    RunGoalCommand(m, table, host, StepOutGoal(m));
}

void RunToCursorProgram(MachineState& m, const InstructionSet& table, RunHost& host,
                        int caretLine) {
    if (m.NeedsCompile) {
        CompileProgram(m, host);
        return;
    }
    const std::int32_t address = CursorAddress(m, caretLine);
    if (address < 0) {
        host.SetStatusText("No code at or after the cursor");
        return;
    }
    if (!PrepareToExecute(m, host)) return;
    RunGoal goal;
    goal.Address = address;
    RunGoalCommand(m, table, host, goal);
}

} // namespace corvane
