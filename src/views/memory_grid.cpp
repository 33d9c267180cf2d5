#include "views/memory_grid.h"

#include <algorithm>

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "model/hex_text.h"
#include "model/machine_state.h"
#include "views/memory_grid_model.h"
#include "views/select_all_on_focus.h"

namespace corvane {

MemoryGrid::MemoryGrid(MachineState& m, MachineHost& host, QWidget* parent)
    : QTableView(parent), m_(m), host_(host) {
    setObjectName(QStringLiteral("grdMem"));
    model_ = new MemoryGridModel(m_, this);
    setModel(model_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);

    entry_ = new QLineEdit(viewport());
    entry_->setObjectName(QStringLiteral("txtEntry"));
    entry_->setMaxLength(2);
    entry_->setFrame(false);
    entry_->hide();
    entry_->installEventFilter(this);
    SelectAllOnFocus(entry_);

    connect(this, &QAbstractItemView::clicked, this, [this] { ShowDirectEntry(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (entry_->isVisible()) placeEntry();
    });
}

void MemoryGrid::applyLayout() {
    // Widths follow the texts "Data" and "Columns" plus a margin of 100 twips and the cell's
    // own padding, measured in both the cell and the header font.
    const QFontMetrics cell(font());
    const QFontMetrics header(horizontalHeader()->font());
    const int margin = qRound(100.0 * logicalDpiX() / 1440.0) +
                       2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int dataWidth = std::max(cell.horizontalAdvance(QStringLiteral("Data")),
                                   header.horizontalAdvance(QStringLiteral("Data"))) + margin;
    const int addressWidth = std::max(cell.horizontalAdvance(QStringLiteral("Columns")),
                                      header.horizontalAdvance(QStringLiteral("Address"))) + margin;
    for (int column = 0; column < model_->columnCount(); ++column)
        setColumnWidth(column, MemoryGridModel::IsDataColumn(column) ? dataWidth : addressWidth);
}

void MemoryGrid::RebuildMemoryGrid() {
    rebuilding_ = true;
    const bool layout = m_.MemGridDirty || model_->SizeDiffers();
    model_->Rebuild(layout);
    if (layout) {
        applyLayout();
        // A layout leaves the first cell current, with no entry pending.
        entryCol_ = -1;
        hideEntryBox();
        if (model_->rowCount() > 0 && model_->columnCount() > 0)
            setCurrentIndex(model_->index(0, 0));
    } else if (entry_->isVisible() && !entry_->isModified() && currentIndex().isValid()) {
        // The box shows the byte under it until the user types.
        entry_->setText(currentIndex().data().toString());
        entry_->selectAll();
    }
    m_.MemGridDirty = false;
    if (model_->columnCount() > 0) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    rebuilding_ = false;
}

void MemoryGrid::MemoryWritten(const DirtyRange& written) { model_->MemoryWritten(written); }

void MemoryGrid::placeEntry() { entry_->setGeometry(visualRect(currentIndex())); }

void MemoryGrid::hideEntryBox() {
    // Hiding the focused box would hand the focus to the next widget in the window; it belongs
    // to the grid.
    if (entry_->hasFocus() && !rebuilding_) setFocus();
    entry_->hide();
}

void MemoryGrid::ShowDirectEntry() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    if (MemoryGridModel::IsDataColumn(current.column())) {
        const bool addressed = model_->AddressAt(current.row(), current.column() / 2) >= 0;
        // A row past FFFFh has no byte to edit: the box goes away (handing the focus to the
        // grid commits what it held) and a later commit there writes nothing.
        if (!addressed) hideEntryBox();
        entryCol_ = current.column();
        entryRow_ = current.row() + 1;
        if (addressed) {
            placeEntry();
            entry_->setText(current.data().toString());
            entry_->show();
            entry_->raise();
            entry_->selectAll();
            entry_->setFocus();
        }
    } else {
        entryCol_ = -1;
        hideEntryBox();
        if (formHasFocus_) setFocus();
    }
}

void MemoryGrid::CommitDirectEntry() {
    // Cell changes made by a rebuild, or while the window is not shown, commit nothing.
    if (rebuilding_ || !isVisible()) return;
    m_.NeedsCompile = true;
    if (entryCol_ < 0) return;
    const int column = entryCol_;
    entryCol_ = -1;
    if (!MemoryGridModel::IsDataColumn(column)) return;
    const auto pair = static_cast<std::size_t>(column / 2);
    if (pair >= m_.MemColAddress.size()) return;
    const std::int64_t address = static_cast<std::int64_t>(m_.MemColAddress[pair]) + entryRow_ - 1;
    const auto value =
        static_cast<std::uint8_t>(LeadingHexValue(entry_->text().toStdString()) & 0xFF);
    if (address < 0 || address > 0xFFFF) return;
    if (m_.Memory[static_cast<std::size_t>(address)] != value)
        WriteMemory(m_, host_, static_cast<std::uint16_t>(address), value);
}

void MemoryGrid::hideEntry() {
    entry_->hide();
    entry_->clear();
}

void MemoryGrid::setFormHasFocus(bool hasFocus) { formHasFocus_ = hasFocus; }

void MemoryGrid::moveEntry(int delta) {
    const QModelIndex current = currentIndex();
    entryCol_ = current.column();
    CommitDirectEntry();
    const int row = current.row() + delta;
    if (current.isValid() && row >= 0 && row < model_->rowCount()) {
        // Entering the next cell brings the box along with that cell's text selected.
        setCurrentIndex(model_->index(row, current.column()));
    } else if (current.isValid()) {
        // No wrap at either end: the box stays on its cell, showing the byte just stored.
        ShowDirectEntry();
    }
    KeepEntryVisible = true;
}

bool MemoryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != entry_) return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        KeepEntryVisible = false;
        break;
    case QEvent::FocusOut:
        // A context menu of the box keeps the entry going.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) break;
        CommitDirectEntry();
        if (!KeepEntryVisible) {
            entry_->hide();
            entry_->clear();
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) {
            moveEntry(-1);
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            moveEntry(1);
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Back to the byte the cell holds, so that leaving the box writes nothing new.
            entry_->setText(currentIndex().data().toString());
            entry_->selectAll();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

void MemoryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (rebuilding_ || !window()->isVisible()) return;
    CommitDirectEntry();
    ShowDirectEntry();
}

void MemoryGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling takes the focus from the entry box, which commits it and normally hides it.
    if (!rebuilding_ && isVisible() && window()->isActiveWindow()) setFocus();
}

void MemoryGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (entry_->isVisible()) placeEntry();
}

} // namespace corvane
