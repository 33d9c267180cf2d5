// The only way the core (model, assembler, engine, run logic) reaches a user interface.
// The desktop program implements it with its windows; the command-line driver and the tests
// implement the few operations they care about. Every operation has a do-nothing default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

class MachineHost {
public:
    virtual ~MachineHost() = default;

    // Redraw the register and flag panel; with duringRun false also the T-state text.
    virtual void ShowRegisters(bool /*duringRun*/) {}
    // Redraw the whole memory dump from Memory.
    virtual void RebuildMemoryGrid() {}
    // Show `value` in the dump cell at grid row `row` (1-based) and grid column `column`.
    virtual void UpdateDumpCell(int /*row*/, int /*column*/, std::uint8_t /*value*/) {}
    // Let the user interface process pending events once.
    virtual void Yield() {}

    // Source editor. Positions count characters of the CR LF text, from 0. The text is read,
    // and given its missing final line break, only by the compile step of a simulation.
    virtual std::string EditorText() { return {}; }
    // Add one line break after the editor's last character (an edit of the text). The rest of
    // the text is left exactly as the user typed it.
    virtual void AppendEditorLineBreak() {}
    virtual void SelectEditorRange(int /*start*/, int /*length*/) {}
    virtual void ClearEditorSelection() {}
    virtual void SetEditorReadOnly(bool /*readOnly*/) {}

    // A line at the end of the simulation window's message list.
    virtual void AppendProgress(std::string_view /*line*/) {}
    // Status bar panel 1 (messages) and panel 2 (T-states).
    virtual void SetStatusText(std::string_view /*text*/) {}
    virtual void SetTStateText(std::string_view /*text*/) {}
};

} // namespace corvane
