#include "run/simulation.h"

#include <algorithm>
#include <cmath>

#include "engine/cpu.h"
#include "engine/execute.h"
#include "model/hex_text.h"
#include "run/assemble_editor_text.h"

namespace corvane {

std::uint64_t RunLoop(MachineState& m, const InstructionSet& table, MachineHost& host,
                      bool stopAtBreakpoints, std::uint64_t maxInstructions) {
    PrepareLineMap(m);
    BreakpointSet breakpoints;
    if (stopAtBreakpoints)
        for (int address : m.Breakpoints)
            if (address >= 0 && address <= 0xFFFF)
                breakpoints.Add(static_cast<std::uint16_t>(address));
    // A stop requested before the loop (during the yield that precedes it) still lets the first
    // instruction run, as every stop is tested after an instruction.
    const bool stopAlreadyRequested = m.StopRequested;
    RunLimits limits;
    limits.MaxInstructions =
        stopAlreadyRequested ? std::min<std::uint64_t>(1, maxInstructions) : maxInstructions;
    limits.Breakpoints = &breakpoints;
    const int lineBefore = m.CurrentLine;
    const RunResult result = Cpu(m, table, host).Run(limits);
    // A breakpoint stops the run as a pause does; on the address just past a HLT, or one that
    // has no code, it is noted all the same.
    if (!breakpoints.Empty() &&
        (result.Reason == StopReason::Breakpoint ||
         ((result.Reason == StopReason::Halted || result.Reason == StopReason::RuntimeError) &&
          breakpoints.Contains(m.PC)))) {
        m.BreakpointHit = true;
        m.StopRequested = true;
    }
    // A Halt or Reset during the run's yield has already settled the line.
    if (result.Reason != StopReason::StopRequested || m.Running)
        SettleRunLine(m, result, lineBefore);
    return result.Executed;
}

namespace {

// A long wait between two animated instructions goes by in slices of at most this many
// seconds, so that a new speed or a stop takes effect at once...
constexpr double kAnimationWaitSlice = 0.05;
// ...and what is left of it below the timers' millisecond is not waited for.
constexpr double kShortestAnimationWait = 0.001;

} // namespace

std::uint64_t AnimateLoop(MachineState& m, const InstructionSet& table, RunHost& host) {
    PrepareLineMap(m);
    BreakpointSet breakpoints;
    for (int address : m.Breakpoints)
        if (address >= 0 && address <= 0xFFFF) breakpoints.Add(static_cast<std::uint16_t>(address));
    std::uint64_t executed = 0;
    for (;;) {
        const double started = host.ClockSeconds();
        ExecuteInstruction(m, table, host, false);
        // Every instruction stops as a step does: the dump marks what it changed.
        host.MarkChangesSinceStop();
        host.ShowRegisters(false);
        ++executed;
        if (!m.Running) break;
        if (breakpoints.Contains(m.PC)) {
            m.BreakpointHit = true;
            m.StopRequested = true;
            break;
        }
        if (m.StopRequested) break;
        // The speed is read again at every slice: the user may change it meanwhile.
        for (;;) {
            if (m.AnimationSpeed <= kFastestAnimation) {
                host.Wait(0);
                break;
            }
            const double left = started + 1.0 / m.AnimationSpeed - host.ClockSeconds();
            if (left < kShortestAnimationWait) break;
            host.Wait(std::min(left, kAnimationWaitSlice));
            if (m.StopRequested || !m.Running) break;
        }
        if (m.StopRequested || !m.Running) break;
    }
    return executed;
}

std::string FormatSeconds(double seconds) {
    const long long hundredths = std::llround(seconds * 100.0);
    std::string text = std::to_string(hundredths / 100);
    const long long decimals = hundredths % 100;
    // The point comes only with the decimals that follow it: "0", "0.5", "0.25".
    if (decimals != 0) {
        text += '.';
        text += static_cast<char>('0' + decimals / 10);
        if (decimals % 10 != 0) text += static_cast<char>('0' + decimals % 10);
    }
    return text;
}

void Simulate(MachineState& m, const InstructionSet& table, RunHost& host) {
    m.StopRequested = false;
    m.BreakpointHit = false;
    const double startTime = host.ClockSeconds();
    host.SetMonitorChecks(m.MonitorMemory, m.MonitorRegisters);
    host.ClearProgress();
    if (!m.Running) m.TStates = 0;
    m.WarnedOpcodes.fill(false);

    const bool animate = m.Mode == SimulationMode::Animate;
    // An animation has shown every instruction as it went, with the change marks of the last
    // one, which a second redraw would clear. One left suspended carries on as a step would, so
    // the window gets out of the way.
    bool animated = false;
    auto finish = [&] {
        host.SetRunPhase(RunPhase::Finished);
        if (!animated) {
            host.RebuildMemoryGrid();
            host.ShowRegisters(false);
        }
        if (m.Running && (m.BreakpointHit || animated)) host.HideSimulationWindow();
    };

    if (m.Mode == SimulationMode::CompileOnly || m.NeedsCompile) {
        m.TStates = 0;
        host.SetStatusText("Compiling code ...");
        m.Running = false; // a suspended program is abandoned
        host.AppendProgress("Compiling code ...");
        host.SetRunPhase(RunPhase::Compiling);
        host.Yield();
        const bool assembled = AssembleEditorText(m, table, host);
        // Memory now holds the program as assembled: no byte of it is a change to point out.
        host.ClearChangeMarks();
        if (!assembled) {
            if (m.StopRequested) {
                host.AppendProgress("Compiler halted by user !");
                host.SetStatusText("Compiler halted by user !");
            } else {
                const std::string message = "Compiler error : " + m.CompileErrorText;
                host.AppendProgress(message);
                host.AppendProgress("Press 'Close' to see the line containing the error");
                host.SelectEditorRange(m.ErrorLineStart, m.ErrorLineEnd - m.ErrorLineStart);
                host.ShowCompileError(m.ErrorLineStart, m.ErrorLineEnd, m.CompileErrorText);
                host.SetStatusText(message);
            }
            host.Beep();
            finish();
            return;
        }
        host.ShowCompileError(0, 0, {});
        host.AppendProgress("Compiled successfully");
    }

    if (m.Mode == SimulationMode::CompileOnly) {
        const double elapsed = host.ClockSeconds() - startTime;
        host.SetStatusText(elapsed > 0 ? "Compile successful  (" + FormatSeconds(elapsed) + " sec)"
                                       : "Compile successful");
        finish();
        return;
    }

    if (!m.Running) {
        if (m.EntryAddress == -1) {
            host.AppendProgress("No code to execute !");
            host.SetStatusText("No code to execute !");
            finish();
            return;
        }
        m.PC = static_cast<std::uint16_t>(m.EntryAddress);
        m.CurrentLine = 0;
        m.History.Clear();
    }
    host.SetRunPhase(RunPhase::Running);
    host.SetStatusText(animate ? "Animating ..." : "Running ...");
    host.SetTStateText("T states : ??");
    host.Yield();
    host.AppendProgress(std::string(m.Running ? "Resuming"
                                    : animate ? "Animating"
                                              : "Running") +
                        " program from address " + HexPad(m.PC, 4) + " ...");
    m.RuntimeErrorText.clear();
    m.Running = true;
    m.BreakpointHit = false;

    if (animate) {
        // Each line lights up as it runs, as in step mode.
        m.StepMode = true;
        host.SetEditorReadOnly(true);
        AnimateLoop(m, table, host);
        animated = true;
        if (!m.Running) {
            // The program has ended: nothing is left to step through.
            m.StepMode = false;
            host.SetEditorReadOnly(false);
            host.ClearEditorSelection();
        }
    } else {
        RunLoop(m, table, host, true);
        host.MarkChangesSinceStop();
    }

    if (!m.RuntimeErrorText.empty()) {
        const std::string message = "Runtime error : " + m.RuntimeErrorText;
        host.AppendProgress(message);
        host.SetStatusText(message);
        host.Beep();
    } else if (!m.Running || !m.StopRequested) {
        host.AppendProgress("Execution finished");
        host.SetStatusText("Execution finished");
    } else {
        ExecuteInstruction(m, table, host, true);
        if (m.BreakpointHit) {
            host.AppendProgress("Breakpoint encountered");
            host.SetStatusText("Breakpoint encountered - execution paused");
        } else {
            host.AppendProgress("Execution paused");
            host.SetStatusText("Execution paused");
        }
        host.SetEditorReadOnly(true);
    }
    finish();
}

} // namespace corvane
