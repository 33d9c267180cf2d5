// The only way the core (model, assembler, engine, run logic) reaches a user interface.
// The desktop program implements it with its windows; the command-line driver and the tests
// implement the few operations they care about. Every operation has a default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Addresses First..Last (inclusive) hold bytes written since the views last heard of it; empty
// when First > Last. One range rather than a list: the views show a few hundred bytes at most,
// so re-reading the part of a wide range they show costs them less than the run would pay for
// a finer record.
struct DirtyRange {
    std::int32_t First = 0x10000;
    std::int32_t Last = -1;

    bool Empty() const { return First > Last; }
    void Add(std::int32_t address) {
        First = address < First ? address : First;
        Last = address > Last ? address : Last;
    }
    void Add(const DirtyRange& other) {
        if (!other.Empty()) {
            Add(other.First);
            Add(other.Last);
        }
    }
    bool Contains(std::int32_t address) const { return address >= First && address <= Last; }
};

class MachineHost {
public:
    virtual ~MachineHost() = default;

    // Redraw the register and flag panel; with duringRun false also the T-state text.
    virtual void ShowRegisters(bool /*duringRun*/) {}
    // Redraw the whole memory dump from Memory.
    virtual void RebuildMemoryGrid() {}
    // Memory in `written` has changed: the dump shows again whichever of those bytes it shows.
    virtual void MemoryWritten(const DirtyRange& /*written*/) {}
    // The program stopped (a step, a step back, a goal run or a run ended): the dump marks the
    // bytes that changed since the previous stop. Called once per stop, never during a run.
    virtual void MarkChangesSinceStop() {}
    // Memory was set anew (a reset, a halt, an assembly): the dump drops its change marks and
    // compares the next stop with memory as it is now.
    virtual void ClearChangeMarks() {}
    // Let the user interface process pending events once.
    virtual void Yield() {}
    // Seconds from any fixed point, with a fractional part (a steady clock by default). A
    // continuous run reads it every few thousand instructions to decide when to yield.
    virtual double ClockSeconds();

    // Source editor. Positions count characters of the CR LF text, from 0. The text is read,
    // and given its missing final line break, only by the compile step of a simulation.
    virtual std::string EditorText() { return {}; }
    // Add one line break after the editor's last character (an edit of the text). The rest of
    // the text is left exactly as the user typed it.
    virtual void AppendEditorLineBreak() {}
    virtual void SelectEditorRange(int /*start*/, int /*length*/) {}
    virtual void ClearEditorSelection() {}
    virtual void SetEditorReadOnly(bool /*readOnly*/) {}
    // The assembler rejected the line from `start` to `end` (CR LF positions) with `text`; a
    // later call with an empty text says the program assembled, and any such mark goes.
    virtual void ShowCompileError(int /*start*/, int /*end*/, std::string_view /*text*/) {}

    // A line at the end of the simulation window's message list.
    virtual void AppendProgress(std::string_view /*line*/) {}
    // Status bar panel 1 (messages) and panel 2 (T-states).
    virtual void SetStatusText(std::string_view /*text*/) {}
    virtual void SetTStateText(std::string_view /*text*/) {}
};

} // namespace corvane
