#include "run/cpu_commands.h"

#include "engine/execute.h"

namespace corvane {

void CompileProgram(MachineState& m, RunHost& host) {
    m.Mode = SimulationMode::CompileOnly;
    host.ClearEditorSelection();
    host.ShowSimulationWindow();
}

namespace {

// A run or an animation continues a suspended program, and otherwise starts at the entry.
void StartAtEntryUnlessSuspended(MachineState& m) {
    if (m.Running) return;
    // Without code there is no entry to go to; the simulation reports it.
    if (m.EntryAddress >= 0) m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.CurrentLine = 0;
}

} // namespace

void RunProgram(MachineState& m, RunHost& host) {
    StartAtEntryUnlessSuspended(m);
    m.Mode = SimulationMode::CompileAndRun;
    host.ClearEditorSelection();
    m.StepMode = false;
    host.SetEditorReadOnly(false);
    host.ShowSimulationWindow();
}

void AnimateProgram(MachineState& m, RunHost& host) {
    StartAtEntryUnlessSuspended(m);
    m.Mode = SimulationMode::Animate;
    // Step mode and the editor's lock stay as they are until the animation starts: an assembly
    // that fails first leaves nothing running.
    host.ClearEditorSelection();
    host.ShowSimulationWindow();
}

void StepProgram(MachineState& m, const InstructionSet& table, RunHost& host) {
    if (m.NeedsCompile) {
        CompileProgram(m, host);
        return;
    }
    if (!m.Running) {
        m.TStates = 0;
        if (m.EntryAddress == -1) {
            // Nothing runs, so nothing may stay locked.
            m.StepMode = false;
            host.SetEditorReadOnly(false);
            host.ShowMessage("There is no code to execute !", "");
            return;
        }
        m.RuntimeErrorText.clear();
        m.History.Clear();
        m.Running = true;
        m.PC = static_cast<std::uint16_t>(m.EntryAddress);
        m.CurrentLine = 0;
    }
    m.StepMode = true;
    host.SetEditorReadOnly(true);
    host.SetStatusText("Running in step mode");
    ExecuteInstruction(m, table, host, false);
    host.MarkChangesSinceStop();
    host.ShowRegisters(false);
    if (m.Running) return;
    FinishStepping(m, host);
}

void FinishStepping(MachineState& m, RunHost& host) {
    // The program has ended, by HLT or by an error: the editor is unlocked as after Halt, since
    // there is nothing left to halt.
    host.ClearEditorSelection();
    host.SetStatusText("Finished running in step mode");
    m.StepMode = false;
    host.SetEditorReadOnly(false);
    if (!m.RuntimeErrorText.empty()) {
        host.ShowMessage("Runtime error : " + m.RuntimeErrorText, "Program halted (error)");
    } else {
        host.ShowMessage("Execution of the program halted normally (HLT instruction)",
                         "Program halted");
    }
}

void InsertBreakpoint(RunHost& host) { host.InsertAfterEditorSelection("\r\n;BREAK\r\n"); }

void HaltCommand(MachineState& m, RunHost& host) { HaltProgram(m, host, true); }

void RefreshCommand(MachineState& m, RunHost& host) {
    m.MemGridDirty = true;
    host.RebuildMemoryGrid();
    host.ShowRegisters(false);
}

void ResetCommand(MachineState& m, RunHost& host) {
    ResetCPU(m, host, true);
    host.ShowRegisters(false);
}

} // namespace corvane
