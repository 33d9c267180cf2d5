// The memory dump (`grdMem`) with its direct-entry box (`txtEntry`) laid over the current data
// cell: typed values are written through WriteMemory, so every cell showing the address follows.
// Bytes changed between the program's last two stops are tinted, and the bytes PC, SP and HL
// point at carry a coloured bar each.
#pragma once

#include <cstdint>

#include <QTableView>

class QLineEdit;

namespace corvane {

struct MachineState;
class MachineHost;
class MemoryGridModel;
struct DirtyRange;

class MemoryGrid : public QTableView {
    Q_OBJECT
public:
    MemoryGrid(MachineState& m, MachineHost& host, QWidget* parent = nullptr);

    // Lays the grid out again when MemGridDirty is set, refreshes every byte and scrolls back
    // to the first row.
    void RebuildMemoryGrid();
    // Shows again the bytes of `written` wherever the grid shows them.
    void MemoryWritten(const DirtyRange& written);

    // The program stopped: marks the bytes changed since its previous stop.
    void MarkChangesSinceStop();
    // Forgets the change marks (a hand edit, a reset, a halt or an assembly).
    void ClearChangeMarks();
    // Moves the pointer marks to where PC, SP and HL point now.
    void ShowPointers();

    // Lays the entry box over the current cell (data cells with an address only).
    void ShowDirectEntry();
    // Writes the entry box's value to the current cell's address.
    void CommitDirectEntry();
    // Commits and hides the entry box (the editor took the focus).
    void HideEntry();
    void setFormHasFocus(bool hasFocus);

    QLineEdit* txtEntry() const { return m_entry; }
    // Grid column (0-based) and design row (1-based) the entry box belongs to.
    int EntryCol() const { return m_entryCol; }
    int EntryRow() const { return m_entryRow; }
    MemoryGridModel* gridModel() const { return m_model; }

    // Keeps the entry box shown when it loses the focus (set while a dialog borrows the focus).
    bool KeepEntryVisible = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyLayout();
    void PlaceEntry();
    void HideEntryBox();
    void MoveEntry(int delta);

    MachineState& m;
    MachineHost& m_host;
    MemoryGridModel* m_model = nullptr;
    QLineEdit* m_entry = nullptr;
    int m_entryCol = -1; // -1: no entry pending
    int m_entryRow = 0;
    bool m_rebuilding = false;
    bool m_formHasFocus = false;
};

} // namespace corvane
