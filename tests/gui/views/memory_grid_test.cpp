// The memory dump and its direct-entry box, clicked and typed into as a user does.
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "model/hex_text.h"
#include "model/machine_state.h"
#include "views/memory_grid.h"
#include "views/memory_grid_model.h"
#include "views/palette_colours.h"

using namespace corvane;

namespace {

// Routes the written addresses of WriteMemory to the grid, as the main window does.
class GridHost : public MachineHost {
public:
    // Must point at the grid before any write is routed; init sets it right after creating the
    // grid.
    MemoryGrid* grid = nullptr;
    void RebuildMemoryGrid() override { grid->RebuildMemoryGrid(); }
    void MemoryWritten(const DirtyRange& written) override { grid->MemoryWritten(written); }
};

} // namespace

// Each slot gets a new window holding a line edit and the grid, so the focus can move away from
// the grid. init resets memory and layout.
class MemoryGridTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startUpContents();
    void pairPastTopOfMemory();
    void directEntry_data();
    void directEntry();
    void keyboardEntersDataCell();
    void escapeCancelsTypedValue_data();
    void escapeCancelsTypedValue();
    void noWrapAtEitherEnd_data();
    void noWrapAtEitherEnd();
    void overlappingPairsBothUpdate();
    void addressColumnCommitsAndHides();
    void everyCellChangeNeedsCompile();
    void monitoringRule_data();
    void monitoringRule();
    void rebuildWithoutLayout();
    void rebuildCommitsNothing();
    void changeMarksFollowStops_data();
    void changeMarksFollowStops();
    void pointerMarks_data();
    void pointerMarks();

private:
    // Rows are 1-based, as a user counts them, and columns are 0-based model columns; for example
    // cell(64, 1) is model row 63 of the first data column.
    QString cell(int row, int column) const {
        return grid_->model()->index(row - 1, column).data().toString();
    }
    void clickCell(int row, int column) {
        // Scrolling first keeps visualRect inside the viewport, so the click at its centre lands
        // on the cell even for rows below the visible area.
        const QModelIndex index = grid_->model()->index(row - 1, column);
        grid_->scrollTo(index);
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, grid_->visualRect(index).center());
    }
    // Every data cell whose `role` is set, as "row,column value" (0-based model positions).
    QStringList markedCells(int role) const {
        // Only the odd columns are visited, which are the data columns, and a role value of zero
        // counts as unmarked. ChangedRole cells are reported by their tooltip and pointer cells by
        // their bit value.
        QStringList marked;
        const QAbstractItemModel* model = grid_->model();
        for (int column = 1; column < model->columnCount(); column += 2) {
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, column);
                const QVariant value = index.data(role);
                if (value.toInt() == 0) continue;
                const QString shown = role == MemoryGridModel::ChangedRole
                                          ? index.data(Qt::ToolTipRole).toString()
                                          : value.toString();
                marked << QStringLiteral("%1,%2 %3").arg(row).arg(column).arg(shown);
            }
        }
        return marked;
    }
    void relayout() {
        // Setting MemGridDirty makes the rebuild lay out pairs and rows again from MemColAddress
        // and MemRowCount. A rebuild without it only refreshes the values.
        m_.MemGridDirty = true;
        grid_->RebuildMemoryGrid();
    }

    MachineState m_;
    GridHost host_;
    QWidget* window_ = nullptr;
    MemoryGrid* grid_ = nullptr;
    // A second widget that can take the focus away from the entry box.
    QLineEdit* other_ = nullptr;
};

void MemoryGridTest::init() {
    m_ = MachineState{};
    // Gives the default layout of three pairs at 1000h, 2000h and 3000h with 64 rows, which
    // startUpContents checks.
    InitMachineState(m_);
    window_ = new QWidget;
    auto* layout = new QVBoxLayout(window_);
    other_ = new QLineEdit(window_);
    // window_ owns both widgets, so cleanup deletes them with it.
    grid_ = new MemoryGrid(m_, host_, window_);
    host_.grid = grid_;
    layout->addWidget(other_);
    layout->addWidget(grid_);
    window_->resize(400, 500);
    grid_->RebuildMemoryGrid();
    window_->show();
    window_->activateWindow();
    // The entry box and the focus checks need an active window, so the later hasFocus checks do
    // not run before activation.
    QVERIFY(QTest::qWaitForWindowActive(window_));
    grid_->setFormHasFocus(true);
}

void MemoryGridTest::cleanup() {
    // Deleting the window also deletes grid_ and other_, which are its children.
    delete window_;
    window_ = nullptr;
}

void MemoryGridTest::startUpContents() {
    QAbstractItemModel* model = grid_->model();
    // Three pairs of two columns each, over 64 rows.
    QCOMPARE(model->columnCount(), 6);
    QCOMPARE(model->rowCount(), 64);
    QVERIFY(!m_.MemGridDirty);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(model->headerData(2 * k, Qt::Horizontal).toString(), QStringLiteral("Address"));
        QCOMPARE(model->headerData(2 * k + 1, Qt::Horizontal).toString(), QStringLiteral("Data"));
        // Pair k starts at 1000h × (k + 1), so its last row shows start + 63, for example 103Fh
        // for the first pair.
        const int start = 0x1000 * (k + 1);
        QCOMPARE(cell(1, 2 * k),
                 QString::fromStdString(HexPad(static_cast<std::uint64_t>(start), 4)));
        QCOMPARE(cell(64, 2 * k),
                 QString::fromStdString(HexPad(static_cast<std::uint64_t>(start + 63), 4)));
        QCOMPARE(cell(1, 2 * k + 1), QStringLiteral("00"));
        QCOMPARE(cell(64, 2 * k + 1), QStringLiteral("00"));
    }
    const QModelIndex address = model->index(0, 0);
    const QModelIndex data = model->index(0, 1);
    // Address cells are bold on pale yellow, and data cells are plain on white.
    QCOMPARE(address.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 192));
    QVERIFY(address.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(data.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 255));
    QVERIFY(!data.data(Qt::FontRole).value<QFont>().bold());
    // No cell is being entered at start-up, so the box is hidden and EntryCol is -1. The box takes
    // at most two characters, one byte in hex.
    QVERIFY(!grid_->txtEntry()->isVisible());
    QCOMPARE(grid_->EntryCol(), -1);
    QCOMPARE(grid_->txtEntry()->maxLength(), 2);
    // Address columns are wider than data columns, both wide enough for their header.
    QVERIFY(grid_->columnWidth(0) > grid_->columnWidth(1));
    QVERIFY(grid_->columnWidth(1) > grid_->fontMetrics().horizontalAdvance(QStringLiteral("Data")));
}

void MemoryGridTest::pairPastTopOfMemory() {
    // The second pair now runs from FFF0h to FFFFh: 16 rows with addresses, then 48 blank rows
    // past the top, painted grey.
    m_.MemColAddress[1] = 0xFFF0;
    m_.Memory[0xFFFF] = 0x5A;
    relayout();
    int addressed = 0, blank = 0;
    for (int row = 1; row <= 64; ++row) {
        const QModelIndex address = grid_->model()->index(row - 1, 2);
        const QModelIndex data = grid_->model()->index(row - 1, 3);
        if (cell(row, 2).isEmpty()) {
            ++blank;
            QCOMPARE(cell(row, 3), QString());
            QCOMPARE(address.data(Qt::BackgroundRole).value<QBrush>().color(),
                     QColor(224, 224, 224));
            QCOMPARE(data.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(240, 240, 240));
        } else {
            ++addressed;
        }
    }
    QCOMPARE(addressed, 16);
    QCOMPARE(blank, 48);
    // Row 16 is FFF0h + 15 = FFFFh.
    QCOMPARE(cell(16, 2), QStringLiteral("FFFF"));
    QCOMPARE(cell(16, 3), QStringLiteral("5A"));

    // A blank data cell takes no entry, and leaving it writes nothing.
    m_.NeedsCompile = false;
    const auto before = m_.Memory;
    // Rows 17 and 20 are blank data cells.
    clickCell(17, 3);
    QVERIFY(!grid_->txtEntry()->isVisible());
    clickCell(20, 3);
    QVERIFY(!grid_->txtEntry()->isVisible());
    // Opening the box on a real cell sets NeedsCompile before anything is typed, and the clicks on
    // the blank cells wrote no byte.
    clickCell(3, 1);
    QVERIFY(grid_->txtEntry()->isVisible());
    QVERIFY(m_.NeedsCompile);
    QVERIFY(before == m_.Memory);
    // Down from FFFFh moves onto a blank row: the box goes and nothing wraps.
    clickCell(16, 3);
    QTest::keyClicks(grid_->txtEntry(), "c");
    // The "c" is written as 0Ch when Down is pressed, and model row 16 is the first blank row.
    QTest::keyClick(grid_->txtEntry(), Qt::Key_Down);
    QCOMPARE(int(m_.Memory[0xFFFF]), 0x0C);
    QCOMPARE(grid_->currentIndex().row(), 16);
    QVERIFY(!grid_->txtEntry()->isVisible());
}

void MemoryGridTest::directEntry_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<int>("after");
    // Only leading hex digits count: "7g" gives 07h and two non-hex letters give 00h. A leading
    // blank is skipped, and an emptied box writes 00h.
    QTest::newRow("7g writes 07") << 0x00 << "7g" << false << 0x07;
    QTest::newRow("two non-hex letters write 00") << 0x12 << "xy" << false << 0x00;
    QTest::newRow("ff writes FF") << 0x00 << "ff" << false << 0xFF;
    QTest::newRow("emptied box writes 00") << 0x34 << "" << true << 0x00;
    QTest::newRow("leading blank ignored") << 0x00 << " 9" << false << 0x09;
}

void MemoryGridTest::directEntry() {
    QFETCH(int, before);
    QFETCH(QString, keys);
    QFETCH(bool, erase);
    QFETCH(int, after);
    // 2005h is row 6 of data column 3, because the second pair starts at 2000h.
    m_.Memory[0x2005] = static_cast<std::uint8_t>(before);
    grid_->RebuildMemoryGrid();
    clickCell(6, 3);
    QLineEdit* entry = grid_->txtEntry();
    QVERIFY(entry->isVisible());
    QTRY_VERIFY(entry->hasFocus());
    // The box lies exactly over the cell and opens with the stored value selected, so the first
    // key typed replaces it.
    QCOMPARE(entry->geometry(), grid_->visualRect(grid_->model()->index(5, 3)));
    QCOMPARE(entry->text(), QString::fromStdString(HexPad(static_cast<std::uint64_t>(before), 2)));
    QCOMPARE(entry->selectedText(), entry->text());
    QCOMPARE(grid_->EntryCol(), 3);
    // EntryRow is 1-based, while EntryCol is a model column.
    QCOMPARE(grid_->EntryRow(), 6);
    m_.NeedsCompile = false;
    // Backspace removes the selected value, leaving the box empty before Return.
    if (erase) QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, keys);
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(int(m_.Memory[0x2005]), after);
    QCOMPARE(cell(6, 3), QString::fromStdString(HexPad(static_cast<std::uint64_t>(after), 2)));
    QVERIFY(m_.NeedsCompile);
    // The box followed to the next row of the same column, its text selected.
    QCOMPARE(grid_->currentIndex(), grid_->model()->index(6, 3));
    QVERIFY(entry->isVisible());
    QVERIFY(entry->hasFocus());
    QCOMPARE(entry->text(), QStringLiteral("00"));
    QCOMPARE(entry->selectedText(), QStringLiteral("00"));
    // The next row is 2006h, still 00, and EntryRow moves from 6 to 7.
    QCOMPARE(grid_->EntryRow(), 7);
}

void MemoryGridTest::keyboardEntersDataCell() {
    m_.Memory[0x1000] = 0xC3;
    grid_->RebuildMemoryGrid();
    grid_->setFocus();
    QTRY_VERIFY(grid_->hasFocus());
    // The grid starts on the first address cell; Right moves onto its data cell and opens the box
    // there.
    QCOMPARE(grid_->currentIndex(), grid_->model()->index(0, 0));
    QTest::keyClick(grid_, Qt::Key_Right);
    QLineEdit* entry = grid_->txtEntry();
    QVERIFY(entry->isVisible());
    QTRY_VERIFY(entry->hasFocus());
    QCOMPARE(entry->text(), QStringLiteral("C3"));
    QCOMPARE(entry->selectedText(), QStringLiteral("C3"));
}

void MemoryGridTest::escapeCancelsTypedValue_data() {
    QTest::addColumn<int>("leave"); // how the box is left after Esc: a key, or 0 for a click
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Up") << int(Qt::Key_Up);
    QTest::newRow("click elsewhere") << 0;
}

void MemoryGridTest::escapeCancelsTypedValue() {
    QFETCH(int, leave);
    m_.Memory[0x2005] = 0x5A;
    grid_->RebuildMemoryGrid();
    clickCell(6, 3);
    QLineEdit* entry = grid_->txtEntry();
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClicks(entry, "7");
    // Esc puts the stored 5A back, selected, but keeps the box open. Leaving it afterwards by any
    // key or by a click elsewhere writes nothing new.
    QTest::keyClick(entry, Qt::Key_Escape);
    QVERIFY(entry->isVisible());
    QCOMPARE(entry->text(), QStringLiteral("5A"));
    QCOMPARE(entry->selectedText(), QStringLiteral("5A"));
    if (leave != 0) {
        QTest::keyClick(entry, static_cast<Qt::Key>(leave));
    } else {
        QTest::mouseClick(other_, Qt::LeftButton);
        QTRY_VERIFY(other_->hasFocus());
    }
    QCOMPARE(int(m_.Memory[0x2005]), 0x5A);
    QCOMPARE(cell(6, 3), QStringLiteral("5A"));

    // A value typed after Esc is written as usual.
    clickCell(6, 3);
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClicks(entry, "c4");
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(int(m_.Memory[0x2005]), 0xC4);
}

void MemoryGridTest::noWrapAtEitherEnd_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("address");
    // The third pair covers 3000h..303Fh. Up on its first row, and Down or Enter on its last row,
    // find no row to move to.
    QTest::newRow("Up on row 1") << 1 << int(Qt::Key_Up) << 0x3000;
    QTest::newRow("Down on the last row") << 64 << int(Qt::Key_Down) << 0x303F;
    QTest::newRow("Enter on the last row") << 64 << int(Qt::Key_Return) << 0x303F;
}

void MemoryGridTest::noWrapAtEitherEnd() {
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, address);
    clickCell(row, 5);
    QLineEdit* entry = grid_->txtEntry();
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClicks(entry, "5");
    // The value is written, but the current cell stays the same and the box stays open.
    QTest::keyClick(entry, static_cast<Qt::Key>(key));
    QCOMPARE(int(m_.Memory[static_cast<std::size_t>(address)]), 5);
    QCOMPARE(grid_->currentIndex(), grid_->model()->index(row - 1, 5));
    QCOMPARE(cell(row, 5), QStringLiteral("05"));
    QVERIFY(entry->isVisible());
    // Typing again edits the same cell.
    QTest::keyClicks(entry, "6");
    QTest::keyClick(entry, static_cast<Qt::Key>(key));
    QCOMPARE(int(m_.Memory[static_cast<std::size_t>(address)]), 6);
    // Neither neighbouring pair was touched.
    QCOMPARE(int(m_.Memory[0x2FFF]) + int(m_.Memory[0x3040]), 0);
}

void MemoryGridTest::overlappingPairsBothUpdate() {
    // With the second pair at 1010h, address 1020h appears twice: in row 21h of the first pair
    // (1000h + 20h) and in row 11h of the second (1010h + 10h).
    m_.MemColAddress = {0x1000, 0x1010, 0x3000};
    relayout();
    QCOMPARE(cell(0x21, 0), QStringLiteral("1020"));
    QCOMPARE(cell(0x11, 2), QStringLiteral("1020"));
    clickCell(0x21, 1);
    QTest::keyClicks(grid_->txtEntry(), "ab");
    QTest::keyClick(grid_->txtEntry(), Qt::Key_Return);
    QCOMPARE(int(m_.Memory[0x1020]), 0xAB);
    QCOMPARE(cell(0x21, 1), QStringLiteral("AB"));
    // A write through one pair shows in the other as well.
    QCOMPARE(cell(0x11, 3), QStringLiteral("AB"));
}

void MemoryGridTest::addressColumnCommitsAndHides() {
    clickCell(3, 1);
    QLineEdit* entry = grid_->txtEntry();
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClicks(entry, "9");
    // Clicking an address cell commits the pending 9 to 1002h, hides the box and gives the focus
    // back to the grid.
    clickCell(3, 2);
    QCOMPARE(int(m_.Memory[0x1002]), 9);
    QCOMPARE(cell(3, 1), QStringLiteral("09"));
    QVERIFY(!entry->isVisible());
    QCOMPARE(grid_->EntryCol(), -1);
    QVERIFY(grid_->hasFocus());
}

void MemoryGridTest::everyCellChangeNeedsCompile() {
    m_.NeedsCompile = false;
    // Only opening the box on a data cell sets NeedsCompile.
    clickCell(2, 1);
    QVERIFY(m_.NeedsCompile);
    m_.NeedsCompile = false;
    QTest::keyClick(grid_->txtEntry(), Qt::Key_Down); // commits the unchanged 00
    QVERIFY(m_.NeedsCompile);
    m_.NeedsCompile = false;
    // Moving by click to another data cell sets it too, and none of these steps changes a byte
    // from 00.
    clickCell(5, 4);
    QVERIFY(m_.NeedsCompile);
    for (int a = 0x1000; a < 0x1010; ++a) QCOMPARE(int(m_.Memory[static_cast<std::size_t>(a)]), 0);
    // Losing the focus commits too, and hides the box.
    clickCell(2, 1);
    QTest::keyClicks(grid_->txtEntry(), "1");
    // The focus moving to the other widget commits the pending "1" to 1001h.
    other_->setFocus();
    QTRY_VERIFY(other_->hasFocus());
    QCOMPARE(int(m_.Memory[0x1001]), 1);
    QVERIFY(!grid_->txtEntry()->isVisible());
}

void MemoryGridTest::monitoringRule_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("stepMode");
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<bool>("shownAtOnce");
    // Only a continuous run with memory monitoring off delays the display of a write. Step mode,
    // or no program running, shows it at once.
    QTest::newRow("continuous run, monitoring off") << true << false << false << false;
    QTest::newRow("continuous run, monitoring on") << true << false << true << true;
    QTest::newRow("step mode, monitoring off") << true << true << false << true;
    QTest::newRow("no program running") << false << false << false << true;
}

void MemoryGridTest::monitoringRule() {
    QFETCH(bool, running);
    QFETCH(bool, stepMode);
    QFETCH(bool, monitor);
    QFETCH(bool, shownAtOnce);
    m_.Running = running;
    m_.StepMode = stepMode;
    m_.MonitorMemory = monitor;
    // WriteMemory reaches the grid through host_.MemoryWritten.
    WriteMemory(m_, host_, 0x2001, 0x42);
    QCoreApplication::processEvents(); // a yield of the run loop repaints
    QCOMPARE(cell(2, 3), shownAtOnce ? QStringLiteral("42") : QStringLiteral("00"));
    // A rebuild always shows the byte, whatever the rule decided.
    grid_->RebuildMemoryGrid();
    QCOMPARE(cell(2, 3), QStringLiteral("42"));
}

void MemoryGridTest::rebuildWithoutLayout() {
    // A rebuild without a layout scrolls back to the top and refreshes values: the 77h written
    // straight into 103Fh shows in row 64.
    grid_->scrollToBottom();
    QVERIFY(grid_->verticalScrollBar()->value() > 0);
    m_.Memory[0x103F] = 0x77;
    grid_->RebuildMemoryGrid();
    QCOMPARE(grid_->verticalScrollBar()->value(), 0);
    QCOMPARE(cell(64, 1), QStringLiteral("77"));
    QCOMPARE(cell(64, 0), QStringLiteral("103F"));
    QVERIFY(!m_.MemGridDirty);

    // With a layout too.
    grid_->scrollToBottom();
    // One pair at 1000h with 100 rows ends at 1000h + 99 = 1063h.
    m_.MemRowCount = 100;
    m_.MemColCount = 1;
    m_.MemColAddress = {0x1000};
    relayout();
    QCOMPARE(grid_->model()->columnCount(), 2);
    QCOMPARE(grid_->model()->rowCount(), 100);
    QCOMPARE(cell(100, 0), QStringLiteral("1063"));
    QCOMPARE(grid_->verticalScrollBar()->value(), 0);
    // Both kinds of rebuild leave MemGridDirty cleared.
    QVERIFY(!m_.MemGridDirty);
}

void MemoryGridTest::rebuildCommitsNothing() {
    clickCell(4, 1);
    QLineEdit* entry = grid_->txtEntry();
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClicks(entry, "7");
    m_.Memory[0x1000] = 0x10;
    // The rebuild refreshes 1000h to 10h but does not write the pending 7 to 1003h.
    grid_->RebuildMemoryGrid();
    QCOMPARE(int(m_.Memory[0x1003]), 0);
    QCOMPARE(cell(1, 1), QStringLiteral("10"));
    // The typed value is still pending and lands when the box is left.
    QCOMPARE(entry->text(), QStringLiteral("7"));
    // Return writes the 7 and moves the box on to 1004h.
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(int(m_.Memory[0x1003]), 7);

    // A layout drops the box without writing anything, and a rebuild is no edit of the
    // program: the code in memory still matches it.
    QTest::keyClicks(entry, "8");
    // Cleared so that any write by the rebuilds would show up as NeedsCompile.
    m_.NeedsCompile = false;
    grid_->RebuildMemoryGrid();
    // The layout hides the box with "8" still typed in it, and 1004h stays 0.
    relayout();
    QVERIFY(!m_.NeedsCompile);
    QVERIFY(!entry->isVisible());
    QCOMPARE(int(m_.Memory[0x1004]), 0);
    QCOMPARE(grid_->EntryCol(), -1);
}

void MemoryGridTest::changeMarksFollowStops_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("after");
    // The program writes 1002h before its next stop: only that byte is marked then.
    QTest::newRow("next stop") << "stop" << QStringList{"2,1 Was 00"};
    // Hand edits and the run logic's clearing leave nothing marked, even at the next stop.
    QTest::newRow("typed byte") << "entry" << QStringList{};
    QTest::newRow("cleared") << "clear" << QStringList{};
}

void MemoryGridTest::changeMarksFollowStops() {
    QFETCH(QString, event);
    QFETCH(QStringList, after);
    // Memory as loaded: the marks compare the first stop with it.
    m_.Memory[0x1001] = 0x3F;
    grid_->RebuildMemoryGrid();
    grid_->ClearChangeMarks();

    // The program changes two bytes, and writes a third back to the value it had.
    m_.Memory[0x1001] = 0x40;
    m_.Memory[0x2005] = 0x11;
    m_.Memory[0x3000] = 0x22;
    m_.Memory[0x3000] = 0x00;
    DirtyRange written;
    written.Add(0x1001);
    written.Add(0x3000);
    // MemoryWritten is told only of 1001h and 3000h, yet 2005h is marked too. MarkChangesSinceStop
    // compares bytes with their values at the last reference, and 3000h, back at 00, is left
    // unmarked.
    grid_->MemoryWritten(written);
    grid_->MarkChangesSinceStop();
    // Model row 1 of column 1 is 1001h (was 3F), and row 5 of column 3 is 2005h (was 00).
    QCOMPARE(markedCells(MemoryGridModel::ChangedRole), (QStringList{"1,1 Was 3F", "5,3 Was 00"}));
    const QPalette palette = QGuiApplication::palette();
    auto background = [this](int row, int column) {
        return grid_->model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    // A changed data cell gets its own background, while unchanged data cells and address cells
    // keep theirs.
    QCOMPARE(background(1, 1), ChangedDataBackground(palette));
    QCOMPARE(background(2, 1), DataBackground(palette));
    QCOMPARE(background(1, 0), AddressBackground(palette));

    // Each event happens before the next stop. In "stop" only 1002h changes, so 1001h and 2005h
    // lose their marks because they equal their values at the previous stop.
    if (event == "stop") {
        m_.Memory[0x1002] = 0x01;
    } else if (event == "entry") {
        clickCell(10, 1);
        QTest::keyClicks(grid_->txtEntry(), "5");
        QTest::keyClick(grid_->txtEntry(), Qt::Key_Return);
        QCOMPARE(int(m_.Memory[0x1009]), 0x05);
        // A typed byte clears every mark at once, and 1009h is not marked at the next stop either.
        QCOMPARE(markedCells(MemoryGridModel::ChangedRole), QStringList{});
    } else {
        grid_->ClearChangeMarks();
        QCOMPARE(markedCells(MemoryGridModel::ChangedRole), QStringList{});
    }
    // The next stop compares with the state after the event, and the 1001h cell goes back to the
    // plain data background.
    grid_->MarkChangesSinceStop();
    QCOMPARE(markedCells(MemoryGridModel::ChangedRole), after);
    QCOMPARE(background(1, 1), DataBackground(palette));
}

void MemoryGridTest::pointerMarks_data() {
    QTest::addColumn<int>("pc");
    QTest::addColumn<int>("sp");
    QTest::addColumn<int>("hl");
    // Pair start addresses laid out after the pointers are shown; empty keeps 1000h/2000h/3000h.
    QTest::addColumn<QList<int>>("columns");
    // "row,column bits" with PC 1, SP 2, HL 4.
    QTest::addColumn<QStringList>("marked");
    // Bits per cell are PC 1, SP 2 and HL 4; for example 303Fh is row 63 of the third pair (column
    // 5).
    QTest::newRow("apart") << 0x1000 << 0x2003 << 0x303F << QList<int>{}
                           << QStringList{"0,1 1", "3,3 2", "63,5 4"};
    // Pointers on the same byte combine their bits: 1 + 2 + 4 = 7.
    QTest::newRow("all three on one byte")
        << 0x1005 << 0x1005 << 0x1005 << QList<int>{} << QStringList{"5,1 7"};
    QTest::newRow("PC and SP together")
        << 0x2000 << 0x2000 << 0x1001 << QList<int>{} << QStringList{"1,1 4", "0,3 3"};
    // Addresses shown in no pair, such as 5000h and FFF0h here, mark nothing.
    QTest::newRow("outside the dump")
        << 0x5000 << 0xFFF0 << 0x1000 << QList<int>{} << QStringList{"0,1 4"};
    // After the layout the marks follow the new pairs. 1015h shows in row 21 of the first pair
    // (1000h + 15h) and in row 5 of the second (1010h + 5h), and both are marked; FFF5h is row 5
    // of the third pair, and 0000h is not shown.
    QTest::newRow("columns changed")
        << 0x1015 << 0xFFF5 << 0x0000 << QList<int>{0x1000, 0x1010, 0xFFF0}
        << QStringList{"21,1 1", "5,3 1", "5,5 2"};
}

void MemoryGridTest::pointerMarks() {
    QFETCH(int, pc);
    QFETCH(int, sp);
    QFETCH(int, hl);
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, marked);
    // All three start on 1002h, so that a mark left behind would show.
    m_.PC = m_.SP = 0x1002;
    // H and L together hold HL, with the high byte in H.
    m_.Reg[kRegH] = 0x10;
    m_.Reg[kRegL] = 0x02;
    grid_->ShowPointers();
    // All three pointers on 1002h set all three bits in model row 2 of the first data column.
    QCOMPARE(markedCells(MemoryGridModel::PointerRole), QStringList{"2,1 7"});

    m_.PC = static_cast<std::uint16_t>(pc);
    m_.SP = static_cast<std::uint16_t>(sp);
    m_.Reg[kRegH] = static_cast<std::uint8_t>(hl >> 8);
    m_.Reg[kRegL] = static_cast<std::uint8_t>(hl);
    // Spying from this point records only the changes made by the second ShowPointers.
    QSignalSpy changed(grid_->model(), &QAbstractItemModel::dataChanged);
    grid_->ShowPointers();
    // The view repaints the cells left and the cells reached.
    QSet<QString> signalled;
    for (const QList<QVariant>& range : changed) {
        const auto first = range.at(0).toModelIndex();
        const auto last = range.at(1).toModelIndex();
        // Each signalled range is recorded row by row under its first column.
        for (int row = first.row(); row <= last.row(); ++row)
            signalled << QStringLiteral("%1,%2").arg(row).arg(first.column());
    }
    // The cell left behind at 1002h must be repainted in every case.
    QVERIFY(signalled.contains("2,1"));
    if (!columns.isEmpty()) {
        // Changing the pairs afterwards checks that a layout reapplies the marks; the repaint
        // check for the reached cells is made only when the layout stays the same.
        m_.MemColAddress = std::vector<std::int32_t>(columns.begin(), columns.end());
        relayout();
    } else {
        for (const QString& cell : marked)
            QVERIFY2(signalled.contains(cell.section(' ', 0, 0)), qPrintable(cell));
    }
    QCOMPARE(markedCells(MemoryGridModel::PointerRole), marked);
    if (pc == sp && sp == hl) {
        // With all three on one byte, the tooltip lists PC, SP, HL in that order.
        const QString row = marked.first().section(',', 0, 0);
        QCOMPARE(grid_->model()->index(row.toInt(), 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("PC, SP, HL"));
    }
}

QTEST_MAIN(MemoryGridTest)
#include "memory_grid_test.moc"
