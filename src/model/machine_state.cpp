/*
 * Supplies the host's default clock and the state operations: start-up values, the per-address
 * line table built from the program map, line lookup, halting and the processor reset. Halting and
 * reset first change the state and then tell the host, so its views redraw from the new values.
 */
#include "model/machine_state.h"

#include <algorithm>
#include <chrono>

namespace corvane {

// Only differences between readings mean anything, because the steady clock's epoch is
// unspecified.
double MachineHost::ClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void InitMachineState(MachineState& m) {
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

// Each entry starts as kNoLine. A line assembled at 1000h stores its number there, and a second
// line that ;ORG also assembles at 1000h turns the entry into kSeveralLines.
void BuildAddressLines(MachineState& m) {
    m.AddressLine.assign(0x10000, kNoLine);
    for (const CodeLine& code : m.CodeLines) {
        // A failed assembly can leave 10000h, just past memory, on its last line.
        if (code.Line < 1 || code.Line > m.LineCount || code.Address < 0 || code.Address > 0xFFFF)
            continue;
        std::int32_t& entry = m.AddressLine[static_cast<std::size_t>(code.Address)];
        entry = entry == kNoLine ? code.Line : kSeveralLines;
    }
}

// A binary search, which works only because CodeLines stays in ascending line order.
const CodeLine* ProgramMap::CodeLineAt(int line) const {
    const auto found =
        std::lower_bound(CodeLines.begin(), CodeLines.end(), line,
                         [](const CodeLine& code, int wanted) { return code.Line < wanted; });
    return found != CodeLines.end() && found->Line == line ? &*found : nullptr;
}

void HaltProgram(MachineState& m, MachineHost& host, bool showMessage) {
    m.Running = false;
    m.History.Clear();
    if (showMessage) host.SetEditorReadOnly(false);
    m.CurrentLine = 0;
    host.ShowRegisters(false);
    host.ClearChangeMarks();
    if (showMessage) {
        host.ClearEditorSelection();
        host.SetStatusText("Program halted");
    }
}

// Halting comes first, so a reset during a run also ends that run. Afterwards PC returns to
// StartAddress, not to 0.
void ResetCPU(MachineState& m, MachineHost& host, bool showMessage) {
    if (m.Running) HaltProgram(m, host, showMessage);
    m.NeedsCompile = true;
    m.History.Clear();
    m.Flags = 0;
    m.SP = kResetSP;
    m.PC = m.StartAddress;
    m.Reg.fill(0);
    m.Memory.fill(0);
    host.ShowRegisters(false);
    host.RebuildMemoryGrid();
    host.ClearChangeMarks();
}

std::string TStateText(const MachineState& m) {
    if (m.TStates >= 0) return "T states : " + std::to_string(m.TStates);
    return m.Running ? "T states : ??" : "Program not running";
}

} // namespace corvane
