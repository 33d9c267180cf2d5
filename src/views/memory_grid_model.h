// Table model of the memory dump: column pairs of address and data, one row per byte. The
// model keeps a cache of the bytes it shows; it only changes through Rebuild and MemoryWritten,
// so a repaint never reveals memory the dump has not been told about. The model alone maps
// addresses to its cells. It also marks the bytes the program changed between its last two
// stops, and the bytes PC, SP and HL point at.
#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>

#include "model/machine_host.h"

namespace corvane {

struct MachineState;

class MemoryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The registers that can point at a data cell, as bits of the PointerRole value.
    enum Pointer { kPointsPC = 1, kPointsSP = 2, kPointsHL = 4 };
    // Data cells: the Pointer bits of the registers that point at the cell's address.
    static constexpr int PointerRole = Qt::UserRole + 1;
    // Data cells: true when the byte changed between the last two stops.
    static constexpr int ChangedRole = Qt::UserRole + 2;

    explicit MemoryGridModel(const MachineState& m, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Re-reads the configuration when `layout` is true (a model reset), then every shown byte.
    void Rebuild(bool layout);
    // Reads again every shown byte whose address lies in `written` and signals the cells that
    // changed; every pair showing such an address follows.
    void MemoryWritten(const DirtyRange& written);

    // The program stopped: the bytes that differ from memory as it was at the previous stop
    // (or at the last ClearChangeMarks) are marked, with their old value in the tooltip.
    void MarkChangesSinceStop();
    // Forgets the marks; memory as it is now is what the next stop compares with.
    void ClearChangeMarks();
    // Moves the pointer marks to the bytes PC, SP and HL point at now.
    void ShowPointers();

    // Address shown at model row `modelRow` of pair `pair` (0-based), or -1 past FFFFh.
    std::int32_t AddressAt(int modelRow, int pair) const;
    static bool IsDataColumn(int column) { return column % 2 == 1; }
    // True when the grid's size no longer matches the configuration.
    bool SizeDiffers() const;

private:
    std::size_t CacheIndex(int pair, int modelRow) const {
        return static_cast<std::size_t>(pair) * static_cast<std::size_t>(m_rows) +
               static_cast<std::size_t>(modelRow);
    }
    void EmitChangedRuns(int pair, const std::vector<std::uint8_t>& before);
    // Signals every data cell that shows `address`.
    void EmitAddressChanged(std::int32_t address, const QList<int>& roles);
    void EmitAllDataChanged(const QList<int>& roles);
    int PointersAt(std::int32_t address) const;

    const MachineState& m;
    int m_pairs = 0;
    int m_rows = 0;
    std::vector<std::int32_t> m_start; // pair start addresses as last laid out
    std::vector<std::uint8_t> m_cache; // m_pairs * m_rows, pair-major
    // Memory at the last stop, and per address the byte it held at the stop before (-1 when
    // the byte did not change between them).
    std::vector<std::uint8_t> m_stopMemory;
    std::vector<std::int16_t> m_was;
    bool m_anyMarked = false;
    // Addresses PC, SP and HL pointed at when last shown.
    std::int32_t m_pc = -1, m_sp = -1, m_hl = -1;
};

} // namespace corvane
