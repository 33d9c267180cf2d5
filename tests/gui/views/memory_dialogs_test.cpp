// The memory columns, fill and copy dialogs, typed into and clicked as a user does.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "model/machine_state.h"
#include "views/memory_dialogs.h"
#include "views/memory_grid.h"
#include "views/memory_grid_model.h"

using namespace corvane;

namespace {

// Forwards the two machine callbacks to the grid. grid must be set before any call, which init
// does right after building the grid.
class GridHost : public MachineHost {
public:
    MemoryGrid* grid = nullptr;
    void RebuildMemoryGrid() override { grid->RebuildMemoryGrid(); }
    void MemoryWritten(const DirtyRange& written) override { grid->MemoryWritten(written); }
};

// The texts of the list items in display order, for comparing with an expected list.
QStringList Entries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    return entries;
}

} // namespace

class MemoryDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsAddSortedAndRefuse_data();
    void columnsAddSortedAndRefuse();
    void columnsRemoveAndEmptyGrid();
    void columnsRowsRule_data();
    void columnsRowsRule();
    void columnsCancelChangesNothing();
    void fillAcceptsAndRefuses_data();
    void fillAcceptsAndRefuses();
    void fillKeepsValuesBetweenUses();
    void copyOverlapsAndRefusesPastTop();

private:
    // Each call builds a new dialog from the current state and grid and replaces any earlier one
    // held in columns_.
    void openColumns() {
        columns_ = std::make_unique<MemoryColumnsDialog>(m_, *grid_);
        columns_->show();
        QVERIFY(QTest::qWaitForWindowExposed(columns_.get()));
    }
    // QTRY_VERIFY waits because focus is delivered through the event loop. Selecting everything
    // makes the typed text replace what the box held, so typing an empty string leaves the box
    // empty.
    void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    std::unique_ptr<MachineState> state_;
    // state_ is declared before m_, so it is already constructed when this initializer creates the
    // state and binds m_ to it. init later assigns a new MachineState through m_, so m_ keeps
    // referring to the same object.
    MachineState& m_ = *(state_ = std::make_unique<MachineState>());
    GridHost host_;
    std::unique_ptr<MemoryGrid> grid_;
    // Held by pointer so that cleanup can destroy the dialog before the grid it was made with.
    std::unique_ptr<MemoryColumnsDialog> columns_;
};

void MemoryDialogsTest::init() {
    // The default state is what the slots expect: pairs at 1000h, 2000h and 3000h, with 64 rows.
    m_ = MachineState{};
    grid_ = std::make_unique<MemoryGrid>(m_, host_);
    host_.grid = grid_.get();
    grid_->RebuildMemoryGrid();
    // Cleared so that a slot can tell whether a dialog set NeedsCompile.
    m_.NeedsCompile = false;
}

void MemoryDialogsTest::cleanup() {
    // The dialog goes before the grid it was made with.
    columns_.reset();
    grid_.reset();
}

void MemoryDialogsTest::columnsAddSortedAndRefuse_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("beeps");
    // Typed addresses are padded to four upper-case hex digits and inserted in sorted order, so 1a
    // comes first as 001A.
    QTest::newRow("padded_and_sorted_first")
        << "1a" << QStringList{"001A", "1000", "2000", "3000"} << 0;
    QTest::newRow("three_digits_padded")
        << "2a0" << QStringList{"02A0", "1000", "2000", "3000"} << 0;
    QTest::newRow("duplicate_refused") << "2000" << QStringList{"1000", "2000", "3000"} << 1;
    // FFBF plus 63 rows ends at FFFE, and FFC0 ends exactly on FFFF. FFF0 would run to 1002Fh and
    // is still accepted, as is FFFF alone.
    QTest::newRow("pair_ends_before_ffff")
        << "ffbf" << QStringList{"1000", "2000", "3000", "FFBF"} << 0;
    QTest::newRow("pair_ends_on_ffff")
        << "FFC0" << QStringList{"1000", "2000", "3000", "FFC0"} << 0;
    QTest::newRow("rows_run_past_ffff")
        << "fff0" << QStringList{"1000", "2000", "3000", "FFF0"} << 0;
    QTest::newRow("last_address_alone")
        << "FFFF" << QStringList{"1000", "2000", "3000", "FFFF"} << 0;
    // A non-hex character, an empty box or an address already listed is refused with one beep, and
    // the list stays as it was.
    QTest::newRow("not_hex_refused") << "12g4" << QStringList{"1000", "2000", "3000"} << 1;
    QTest::newRow("empty_refused") << "" << QStringList{"1000", "2000", "3000"} << 1;
}

void MemoryDialogsTest::columnsAddSortedAndRefuse() {
    QFETCH(QString, typed);
    QFETCH(QStringList, entries);
    QFETCH(int, beeps);
    openColumns();
    QCOMPARE(Entries(columns_->lstCols()), (QStringList{"1000", "2000", "3000"}));
    QCOMPARE(columns_->txtMemRows()->text(), QStringLiteral("64"));
    QSignalSpy refused(columns_.get(), &MemoryDialog::refused);
    type(columns_->txtAddCol(), typed);
    QTest::keyClick(columns_->txtAddCol(), Qt::Key_Return); // Enter in the box adds
    QCOMPARE(Entries(columns_->lstCols()), entries);
    QCOMPARE(refused.count(), beeps);
    // Adding, or being refused, keeps the dialog open with the focus in the address box, ready for
    // the next entry.
    QVERIFY(columns_->isVisible());
    QVERIFY(columns_->txtAddCol()->hasFocus());

    columns_->btnOk()->click();
    QCOMPARE(m_.MemColCount, entries.size());
    // Each pair takes two model columns, address and data.
    QCOMPARE(grid_->model()->columnCount(), 2 * entries.size());
    // The last of the 64 rows shows its address up to FFFFh and is blank past it.
    for (int k = 0; k < entries.size(); ++k) {
        // For example FFF0h + 63 = 1002Fh is past FFFFh, so that row's address cell is blank,
        // while FFC0h + 63 = FFFFh is still shown.
        const int last = entries[k].toInt(nullptr, 16) + 63;
        const QString expected =
            last <= 0xFFFF ? QStringLiteral("%1").arg(last, 4, 16, QLatin1Char('0')).toUpper()
                           : QString();
        QCOMPARE(grid_->model()->index(63, 2 * k).data().toString(), expected);
    }
}

void MemoryDialogsTest::columnsRemoveAndEmptyGrid() {
    openColumns();
    QSignalSpy refused(columns_.get(), &MemoryDialog::refused);
    columns_->btnDelCol()->click();
    QCOMPARE(refused.count(), 1); // nothing selected
    columns_->lstCols()->setCurrentRow(1);
    columns_->btnDelCol()->click();
    QCOMPARE(Entries(columns_->lstCols()), (QStringList{"1000", "3000"}));
    // Deleting entry 1 of three leaves two, and the selection moves to the entry now at index 1.
    QVERIFY(columns_->lstCols()->item(1)->isSelected()); // the last entry is selected next
    columns_->btnDelCol()->click();
    columns_->btnDelCol()->click();
    QCOMPARE(columns_->lstCols()->count(), 0);
    // Accepting an empty list is allowed and leaves a grid with no columns.
    columns_->btnOk()->click();
    QCOMPARE(m_.MemColCount, 0);
    QCOMPARE(grid_->model()->columnCount(), 0);
}

void MemoryDialogsTest::columnsRowsRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows");
    // Zero, a negative number or text that is not a number is replaced by 64 once the focus leaves
    // the box; 100 and 999 are kept as typed.
    QTest::newRow("zero_restores") << "0" << 64;
    QTest::newRow("negative_restores") << "-5" << 64;
    QTest::newRow("not_a_number_restores") << "ab" << 64;
    QTest::newRow("hundred_kept") << "100" << 100;
    QTest::newRow("largest_that_fits") << "999" << 999;
}

void MemoryDialogsTest::columnsRowsRule() {
    QFETCH(QString, typed);
    QFETCH(int, rows);
    openColumns();
    type(columns_->txtMemRows(), typed);
    columns_->txtAddCol()->setFocus(); // tab away
    // QTRY_COMPARE waits because the box is corrected when it loses the focus.
    QTRY_COMPARE(columns_->txtMemRows()->text(), QString::number(rows));
    columns_->btnOk()->click();
    QCOMPARE(m_.MemRowCount, rows);
    QCOMPARE(grid_->model()->rowCount(), rows);
}

void MemoryDialogsTest::columnsCancelChangesNothing() {
    openColumns();
    type(columns_->txtAddCol(), "4000");
    columns_->btnAddCol()->click();
    columns_->lstCols()->setCurrentRow(0);
    columns_->btnDelCol()->click();
    type(columns_->txtMemRows(), "10");
    // Cancel throws away the added 4000, the deleted 1000 and the 10 rows, so the state keeps its
    // three pairs and 64 rows.
    columns_->btnCancel()->click();
    QVERIFY(!columns_->isVisible());
    QCOMPARE(m_.MemColCount, 3);
    QCOMPARE(m_.MemRowCount, 64);
    QCOMPARE(m_.MemColAddress, (std::vector<std::int32_t>{0x1000, 0x2000, 0x3000}));
    // The next showing starts from the configuration again but keeps the typed address.
    columns_->show();
    QCOMPARE(Entries(columns_->lstCols()), (QStringList{"1000", "2000", "3000"}));
    QCOMPARE(columns_->txtAddCol()->text(), QStringLiteral("4000"));
}

void MemoryDialogsTest::fillAcceptsAndRefuses_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shownAt1005");
    // shownAt1005 is model row 5 of the first data column, which is address 1005h with the default
    // pairs and lies inside every accepted range. The byte starts at 77, so a refused fill leaves
    // 77.
    QTest::newRow("blank_fills_zero") << "1000"
                                      << "100F"
                                      << "" << true << "00";
    QTest::newRow("value") << "1000"
                           << "100f"
                           << "3C" << true << "3C";
    // Only the leading hex digit of "3z" is used, giving 03.
    QTest::newRow("leading_digit") << "1000"
                                   << "100F"
                                   << "3z" << true << "03";
    // A start after the end, or a start of only three digits, is refused.
    QTest::newRow("start_after_end") << "1010"
                                     << "100F"
                                     << "11" << false << "77";
    QTest::newRow("three_digits") << "100"
                                  << "100F"
                                  << "11" << false << "77";
}

void MemoryDialogsTest::fillAcceptsAndRefuses() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, data);
    QFETCH(bool, accepted);
    QFETCH(QString, shownAt1005);
    // Sets 1000h..100Fh to 77h and rebuilds, so the grid shows a known value before the dialog
    // runs.
    for (int a = 0x1000; a < 0x1010; ++a) m_.Memory[static_cast<std::size_t>(a)] = 0x77;
    grid_->RebuildMemoryGrid();
    FillMemoryDialog dialog(m_, *grid_);
    dialog.show();
    QSignalSpy refused(&dialog, &MemoryDialog::refused);
    type(dialog.txtStAdd(), start);
    type(dialog.txtEndAdd(), end);
    type(dialog.txtFillData(), data);
    QTest::keyClick(dialog.txtFillData(), Qt::Key_Return); // Fill is the default button
    // An accepted fill closes the dialog without a beep and sets NeedsCompile. A refused one
    // leaves the dialog open with one beep, and NeedsCompile stays false from init.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(refused.count(), accepted ? 0 : 1);
    QCOMPARE(m_.NeedsCompile, accepted);
    QCOMPARE(grid_->model()->index(5, 1).data().toString(), shownAt1005);
}

void MemoryDialogsTest::fillKeepsValuesBetweenUses() {
    FillMemoryDialog dialog(m_, *grid_);
    dialog.show();
    type(dialog.txtStAdd(), "2000");
    type(dialog.txtEndAdd(), "2000");
    type(dialog.txtFillData(), "5");
    dialog.btnFill()->click();
    // 2000h to 2000h is a valid range of one byte, and the single digit 5 writes 05h.
    QCOMPARE(int(m_.Memory[0x2000]), 5);
    dialog.show();
    // Showing the same dialog object again keeps its last typed values.
    QCOMPARE(dialog.txtStAdd()->text(), QStringLiteral("2000"));
    QCOMPARE(dialog.txtFillData()->text(), QStringLiteral("5"));
}

void MemoryDialogsTest::copyOverlapsAndRefusesPastTop() {
    for (int i = 0; i < 4; ++i)
        m_.Memory[static_cast<std::size_t>(0x1000 + i)] = static_cast<std::uint8_t>(i + 1);
    CopyMemoryDialog dialog(m_, *grid_);
    dialog.show();
    QSignalSpy refused(&dialog, &MemoryDialog::refused);
    type(dialog.txtStAdd(), "1000");
    type(dialog.txtEndAdd(), "1003");
    // 1000h..1003h is four bytes, so a copy to FFFDh would need FFFDh..10000h, past the top. It is
    // refused: nothing is written and the dialog stays open.
    type(dialog.txtDest(), "FFFD");
    dialog.btnCopy()->click();
    QCOMPARE(refused.count(), 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(int(m_.Memory[0xFFFD]), 0);

    // 1002h overlaps the source, and the result 01 02 03 04 at 1002h..1005h shows the source is
    // read as it was. A byte-by-byte forward copy would overwrite 1002h before reading it and end
    // with 02 at 1005h, not 04.
    type(dialog.txtDest(), "1002");
    dialog.btnCopy()->click();
    QVERIFY(!dialog.isVisible());
    // Rows 2 and 5 of the first data column are 1002h and 1005h.
    QCOMPARE(grid_->model()->index(2, 1).data().toString(), QStringLiteral("01"));
    QCOMPARE(grid_->model()->index(5, 1).data().toString(), QStringLiteral("04"));
    QVERIFY(m_.NeedsCompile);
}

QTEST_MAIN(MemoryDialogsTest)
#include "memory_dialogs_test.moc"
