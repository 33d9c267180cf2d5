// Table model of the memory dump: column pairs of address and data, one row per byte. The
// model keeps a cache of the bytes it shows; it only changes through Rebuild and SetCell, so a
// repaint never reveals memory the dump has not been told about.
#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>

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
    // Shows `value` at design row `row` (1-based) and grid column `column` (odd = data).
    void SetCell(int row, int column, std::uint8_t value);

    // Address shown at model row `modelRow` of pair `pair`, or -1 past FFFFh.
    std::int32_t AddressAt(int modelRow, int pair) const;
    bool IsDataColumn(int column) const { return column % 2 == 1; }

private:
    const MachineState& m_;
    int pairs_ = 0;
    int rows_ = 0;
    std::vector<std::int32_t> start_;
    std::vector<std::uint8_t> cache_; // pairs_ * rows_, pair-major
};

} // namespace corvane
