#include "run/simulation.h"

#include <chrono>
#include <cmath>

#include "engine/execute_inline.h"
#include "model/hex_text.h"
#include "run/assemble_editor_text.h"

namespace corvane {

double RunHost::ClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Up to `count` instructions; stops early when the program ends or a stop is requested.
// Returns the number executed. With kMayMonitor false no yield can happen inside, so only a
// breakpoint (set here) can raise StopRequested.
template <bool kMayMonitor>
std::uint64_t RunStretch(MachineState &m, const InstructionSet &table, MachineHost &host,
                         std::uint64_t count, bool testBreakpoints) {
    engine_detail::Cpu cpu(m, table, host);
    std::uint64_t i = 0;
    while (i < count) {
        engine_detail::Step<kMayMonitor>(cpu, false);
        ++i;
        if (testBreakpoints) {
            cpu.Store();
            if (IsBreakpoint(m)) {
                m.BreakpointHit = true;
                m.StopRequested = true;
                break;
            }
        }
        if (!m.Running)
            break;
        if constexpr (kMayMonitor) {
            if (m.StopRequested)
                break;
        }
    }
    cpu.Store();
    return i;
}

} // namespace

std::uint64_t RunLoop(MachineState &m, const InstructionSet &table, MachineHost &host,
                      bool stopAtBreakpoints, std::uint64_t maxInstructions) {
    engine_detail::EnsureLineMap(m);
    const bool testBreakpoints = stopAtBreakpoints && !m.Breakpoints.empty();
    std::uint64_t executed = 0;
    // A stop requested before the loop (during the yield that precedes it) still lets the first
    // instruction run, as every stop is tested after an instruction.
    const bool stopAlreadyRequested = m.StopRequested;
    while (executed < maxInstructions) {
        const std::uint64_t chunk =
            stopAlreadyRequested ? 1 : std::min<std::uint64_t>(100, maxInstructions - executed);
        const std::uint64_t done = m.MonitorRegisters
                                       ? RunStretch<true>(m, table, host, chunk, testBreakpoints)
                                       : RunStretch<false>(m, table, host, chunk, testBreakpoints);
        executed += done;
        if (done < chunk || !m.Running || m.StopRequested)
            break;
        if (chunk == 100) {
            host.Yield();
            if (m.StopRequested)
                break;
        }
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
        if (decimals % 10 != 0)
            text += static_cast<char>('0' + decimals % 10);
    }
    return text;
}

void Simulate(MachineState &m, const InstructionSet &table, RunHost &host) {
    m.StopRequested = false;
    m.BreakpointHit = false;
    const double startTime = host.ClockSeconds();
    host.SetMonitorChecks(m.MonitorMemory, m.MonitorRegisters);
    host.ClearProgress();
    if (!m.Running)
        m.TStates = 0;
    m.WarnedOpcodes.fill(false);

    auto finish = [&] {
        host.SetRunPhase(RunPhase::Finished);
        host.RebuildMemoryGrid();
        host.ShowRegisters(false);
        if (m.BreakpointHit && m.Running)
            host.HideSimulationWindow();
    };

    if (m.Mode != SimulationMode::CompileAndRun || m.NeedsCompile) {
        m.TStates = 0;
        host.SetStatusText("Compiling code ...");
        m.Running = false; // a suspended program is abandoned
        host.AppendProgress("Compiling code ...");
        host.SetRunPhase(RunPhase::Compiling);
        host.Yield();
        if (!AssembleEditorText(m, table, host)) {
            if (m.StopRequested) {
                host.AppendProgress("Compiler halted by user !");
                host.SetStatusText("Compiler halted by user !");
            } else {
                const std::string message = "Compiler error : " + m.CompileErrorText;
                host.AppendProgress(message);
                host.AppendProgress("Press 'Close' to see the line containing the error");
                host.SelectEditorRange(m.ErrorLineStart, m.ErrorLineEnd - m.ErrorLineStart);
                host.SetStatusText(message);
            }
            host.Beep();
            finish();
            return;
        }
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
    }
    host.SetRunPhase(RunPhase::Running);
    host.SetStatusText("Running ...");
    host.SetTStateText("T states : ??");
    host.Yield();
    host.AppendProgress(std::string(m.Running ? "Resuming" : "Running") + " program from address " +
                        HexPad(m.PC, 4) + " ...");
    m.RuntimeErrorText.clear();
    m.Running = true;
    m.BreakpointHit = false;

    RunLoop(m, table, host, true);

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
