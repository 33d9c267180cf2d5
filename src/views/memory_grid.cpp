#include "views/memory_grid.h"

#include <QLineEdit>

#include "model/machine_state.h"
#include "views/memory_grid_model.h"

namespace corvane {

MemoryGrid::MemoryGrid(MachineState& m, MachineHost& host, QWidget* parent)
    : QTableView(parent), m_(m), host_(host) {}
void MemoryGrid::RebuildMemoryGrid() {}
void MemoryGrid::UpdateDumpCell(int, int, std::uint8_t) {}
void MemoryGrid::ShowDirectEntry() {}
void MemoryGrid::CommitDirectEntry() {}
void MemoryGrid::hideEntry() {}
void MemoryGrid::setFormHasFocus(bool f) { formHasFocus_ = f; }
bool MemoryGrid::eventFilter(QObject* w, QEvent* e) { return QTableView::eventFilter(w, e); }
void MemoryGrid::currentChanged(const QModelIndex& c, const QModelIndex& p) { QTableView::currentChanged(c, p); }
void MemoryGrid::keyPressEvent(QKeyEvent* e) { QTableView::keyPressEvent(e); }
void MemoryGrid::mousePressEvent(QMouseEvent* e) { QTableView::mousePressEvent(e); }
void MemoryGrid::scrollContentsBy(int dx, int dy) { QTableView::scrollContentsBy(dx, dy); }
void MemoryGrid::resizeEvent(QResizeEvent* e) { QTableView::resizeEvent(e); }
void MemoryGrid::applyLayout() {}
void MemoryGrid::placeEntry() {}
void MemoryGrid::moveEntry(int) {}

} // namespace corvane
