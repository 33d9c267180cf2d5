#include "model/machine_state.h"

namespace corvane {

void InitMachineState(MachineState &m) {
    m.Breakpoints.clear();
    m.ProgramFileName.clear();
    m.Running = false;
    m.MemGridDirty = true;
    m.NeedsCompile = true;
    m.StartAddress = kStartAddress;
    m.TStates = -1;
    m.StartingUp = true;
    m.MonitorMemory = true;
    m.MonitorRegisters = false;
}

void HaltProgram(MachineState &m, MachineHost &host, bool showMessage) {
    m.Running = false;
    if (showMessage)
        host.SetEditorReadOnly(false);
    m.CurrentLine = 0;
    host.ShowRegisters(false);
    if (showMessage) {
        host.ClearEditorSelection();
        host.SetStatusText("Program halted");
    }
}

void ResetCPU(MachineState &m, MachineHost &host, bool showMessage) {
    if (m.Running)
        HaltProgram(m, host, showMessage);
    m.NeedsCompile = true;
    m.Flags = 0;
    m.SP = kResetSP;
    m.PC = m.StartAddress;
    m.Reg.fill(0);
    m.Memory.fill(0);
    host.ShowRegisters(false);
    host.RebuildMemoryGrid();
}

std::string TStateText(const MachineState &m) {
    if (m.TStates >= 0)
        return "T states : " + std::to_string(m.TStates);
    return m.Running ? "T states : ??" : "Program not running";
}

} // namespace corvane
