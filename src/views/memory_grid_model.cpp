#include "views/memory_grid_model.h"

#include "model/machine_state.h"

namespace corvane {

MemoryGridModel::MemoryGridModel(const MachineState& m, QObject* parent)
    : QAbstractTableModel(parent), m_(m) {}
int MemoryGridModel::rowCount(const QModelIndex&) const { return rows_; }
int MemoryGridModel::columnCount(const QModelIndex&) const { return 2 * pairs_; }
QVariant MemoryGridModel::data(const QModelIndex&, int) const { return {}; }
QVariant MemoryGridModel::headerData(int, Qt::Orientation, int) const { return {}; }
Qt::ItemFlags MemoryGridModel::flags(const QModelIndex& i) const { return QAbstractTableModel::flags(i); }
void MemoryGridModel::Rebuild(bool) {}
void MemoryGridModel::SetCell(int, int, std::uint8_t) {}
std::int32_t MemoryGridModel::AddressAt(int, int) const { return -1; }

} // namespace corvane
