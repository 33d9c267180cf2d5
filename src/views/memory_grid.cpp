#include "views/memory_grid.h"

#include <algorithm>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include "model/hex_text.h"
#include "model/machine_state.h"
#include "views/memory_grid_model.h"
#include "views/palette_colours.h"
#include "views/select_all_on_focus.h"

namespace corvane {

namespace {

// Draws the pointer marks over a data cell: PC a bar down the left edge, SP one down the right
// edge and HL one along the bottom, so that registers pointing at the same byte all show.
class PointerMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int pointers = index.data(MemoryGridModel::PointerRole).toInt();
        if (pointers == 0) return;
        const QPalette palette = QGuiApplication::palette();
        // Inset by a pixel, so that a bar is seen to belong to its own cell; narrow enough to
        // stay clear of the text.
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        const int bar = 3;
        painter->save();
        if (pointers & MemoryGridModel::kPointsPC)
            painter->fillRect(QRect(cell.left(), cell.top(), bar, cell.height()),
                              PointerMarkColour(palette, PointerMark::PC));
        if (pointers & MemoryGridModel::kPointsSP)
            painter->fillRect(QRect(cell.right() - bar + 1, cell.top(), bar, cell.height()),
                              PointerMarkColour(palette, PointerMark::SP));
        if (pointers & MemoryGridModel::kPointsHL)
            painter->fillRect(QRect(cell.left(), cell.bottom() - bar + 1, cell.width(), bar),
                              PointerMarkColour(palette, PointerMark::HL));
        painter->restore();
    }
};

} // namespace

MemoryGrid::MemoryGrid(MachineState& machine, MachineHost& host, QWidget* parent)
    : QTableView(parent), m(machine), m_host(host) {
    setObjectName(QStringLiteral("grdMem"));
    m_model = new MemoryGridModel(m, this);
    setModel(m_model);
    setItemDelegate(new PointerMarkDelegate(this));
    setAccessibleName(QStringLiteral("Memory dump"));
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

    m_entry = new QLineEdit(viewport());
    m_entry->setObjectName(QStringLiteral("txtEntry"));
    m_entry->setAccessibleName(QStringLiteral("Memory byte"));
    m_entry->setMaxLength(2);
    m_entry->setFrame(false);
    m_entry->hide();
    m_entry->installEventFilter(this);
    SelectAllOnFocus(m_entry);

    connect(this, &QAbstractItemView::clicked, this, [this] { ShowDirectEntry(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_entry->isVisible()) PlaceEntry();
    });
}

void MemoryGrid::ApplyLayout() {
    // Widths follow the texts "Data" and "Columns" plus a margin of 100 twips and the cell's
    // own padding, measured in both the cell and the header font.
    const QFontMetrics cell(font());
    const QFontMetrics header(horizontalHeader()->font());
    const int margin = qRound(100.0 * logicalDpiX() / 1440.0) +
                       2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int dataWidth = std::max(cell.horizontalAdvance(QStringLiteral("Data")),
                                   header.horizontalAdvance(QStringLiteral("Data"))) +
                          margin;
    const int addressWidth = std::max(cell.horizontalAdvance(QStringLiteral("Columns")),
                                      header.horizontalAdvance(QStringLiteral("Address"))) +
                             margin;
    for (int column = 0; column < m_model->columnCount(); ++column)
        setColumnWidth(column, MemoryGridModel::IsDataColumn(column) ? dataWidth : addressWidth);
}

void MemoryGrid::RebuildMemoryGrid() {
    m_rebuilding = true;
    const bool layout = m.MemGridDirty || m_model->SizeDiffers();
    m_model->Rebuild(layout);
    if (layout) {
        ApplyLayout();
        // A layout leaves the first cell current, with no entry pending.
        m_entryCol = -1;
        HideEntryBox();
        if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
            setCurrentIndex(m_model->index(0, 0));
    } else if (m_entry->isVisible() && !m_entry->isModified() && currentIndex().isValid()) {
        // The box shows the byte under it until the user types.
        m_entry->setText(currentIndex().data().toString());
        m_entry->selectAll();
    }
    m.MemGridDirty = false;
    if (m_model->columnCount() > 0) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    m_rebuilding = false;
}

void MemoryGrid::MemoryWritten(const DirtyRange& written) { m_model->MemoryWritten(written); }

void MemoryGrid::MarkChangesSinceStop() { m_model->MarkChangesSinceStop(); }

void MemoryGrid::ClearChangeMarks() { m_model->ClearChangeMarks(); }

void MemoryGrid::ShowPointers() { m_model->ShowPointers(); }

void MemoryGrid::PlaceEntry() { m_entry->setGeometry(visualRect(currentIndex())); }

void MemoryGrid::HideEntryBox() {
    // Hiding the focused box would hand the focus to the next widget in the window; it belongs
    // to the grid.
    if (m_entry->hasFocus() && !m_rebuilding) setFocus();
    m_entry->hide();
}

void MemoryGrid::ShowDirectEntry() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    if (MemoryGridModel::IsDataColumn(current.column())) {
        const bool addressed = m_model->AddressAt(current.row(), current.column() / 2) >= 0;
        // A row past FFFFh has no byte to edit: the box goes away (handing the focus to the
        // grid commits what it held) and a later commit there writes nothing.
        if (!addressed) HideEntryBox();
        m_entryCol = current.column();
        m_entryRow = current.row() + 1;
        if (addressed) {
            PlaceEntry();
            m_entry->setText(current.data().toString());
            m_entry->show();
            m_entry->raise();
            m_entry->selectAll();
            m_entry->setFocus();
        }
    } else {
        m_entryCol = -1;
        HideEntryBox();
        if (m_formHasFocus) setFocus();
    }
}

void MemoryGrid::CommitDirectEntry() {
    // Cell changes made by a rebuild, or while the window is not shown, commit nothing.
    if (m_rebuilding || !isVisible()) return;
    m.NeedsCompile = true;
    if (m_entryCol < 0) return;
    const int column = m_entryCol;
    m_entryCol = -1;
    if (!MemoryGridModel::IsDataColumn(column)) return;
    const auto pair = static_cast<std::size_t>(column / 2);
    if (pair >= m.MemColAddress.size()) return;
    const std::int64_t address = static_cast<std::int64_t>(m.MemColAddress[pair]) + m_entryRow - 1;
    const auto value =
        static_cast<std::uint8_t>(LeadingHexValue(m_entry->text().toStdString()) & 0xFF);
    if (address < 0 || address > 0xFFFF) return;
    if (m.Memory[static_cast<std::size_t>(address)] != value) {
        WriteMemory(m, m_host, static_cast<std::uint16_t>(address), value);
        // The user's own byte is no change of the program's to point out.
        ClearChangeMarks();
    }
}

void MemoryGrid::HideEntry() {
    m_entry->hide();
    m_entry->clear();
}

void MemoryGrid::setFormHasFocus(bool hasFocus) { m_formHasFocus = hasFocus; }

void MemoryGrid::MoveEntry(int delta) {
    const QModelIndex current = currentIndex();
    m_entryCol = current.column();
    CommitDirectEntry();
    const int row = current.row() + delta;
    if (current.isValid() && row >= 0 && row < m_model->rowCount()) {
        // Entering the next cell brings the box along with that cell's text selected.
        setCurrentIndex(m_model->index(row, current.column()));
    } else if (current.isValid()) {
        // No wrap at either end: the box stays on its cell, showing the byte just stored.
        ShowDirectEntry();
    }
    KeepEntryVisible = true;
}

bool MemoryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_entry) return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: KeepEntryVisible = false; break;
    case QEvent::FocusOut:
        // A context menu of the box keeps the entry going.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) break;
        CommitDirectEntry();
        if (!KeepEntryVisible) {
            m_entry->hide();
            m_entry->clear();
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) {
            MoveEntry(-1);
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            MoveEntry(1);
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Back to the byte the cell holds, so that leaving the box writes nothing new.
            m_entry->setText(currentIndex().data().toString());
            m_entry->selectAll();
            return true;
        }
        break;
    }
    default: break;
    }
    return QTableView::eventFilter(watched, event);
}

void MemoryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_rebuilding || !window()->isVisible()) return;
    CommitDirectEntry();
    ShowDirectEntry();
}

void MemoryGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling takes the focus from the entry box, which commits it and normally hides it.
    if (!m_rebuilding && isVisible() && window()->isActiveWindow()) setFocus();
}

void MemoryGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (m_entry->isVisible()) PlaceEntry();
}

} // namespace corvane
