// Table model of the memory dump: column pairs of address and data, one row per byte. The
// model keeps a cache of the bytes it shows; it only changes through Rebuild and MemoryWritten,
// so a repaint never reveals memory the dump has not been told about. The model alone maps
// addresses to its cells.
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

    const MachineState& m;
    int m_pairs = 0;
    int m_rows = 0;
    std::vector<std::int32_t> m_start; // pair start addresses as last laid out
    std::vector<std::uint8_t> m_cache; // m_pairs * m_rows, pair-major
};

} // namespace corvane
