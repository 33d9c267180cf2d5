/*
 * Three modal dialogs change the memory view and memory contents, each built on MemoryDialog,
 * which holds the MachineState and the MemoryGrid and beeps and emits refused on rejected input.
 * The columns dialog loads the column addresses and row count from the machine state into its list
 * and rows box on each opening, edits only those widgets, and writes them back and rebuilds the
 * grid on OK. The fill and copy dialogs pass their box texts to FillMemoryBlock and
 * CopyMemoryBlock; on success they rebuild the grid, clear its change marks and close, and on
 * failure they stay open.
 */
#include "views/memory_dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "model/hex_text.h"
#include "model/machine_state.h"
#include "model/memory_blocks.h"
#include "views/memory_grid.h"
#include "views/select_all_on_focus.h"

namespace corvane {

namespace {

// Each box selects its text on focus and takes at most maxLength characters: four for an address,
// three for the row count, two for the fill byte.
QLineEdit* MakeBox(const char* name, const QString& accessibleName, int maxLength,
                   QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setMaxLength(maxLength);
    SelectAllOnFocus(box);
    return box;
}

QPushButton* MakeButton(const QString& caption, const char* name, const QString& accessibleName,
                        QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    return button;
}

// Gives the box text as UTF-8 to the string-based helpers below.
std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

// The decimal number at the start of `text`, as the rows box reads it: blanks first, an
// optional sign, digits; 0 when there are none.
long LeadingDecimal(const QString& text) {
    const QString trimmed = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+'))
        negative = trimmed[i++] == u'-';
    long value = 0;
    // Digits stop being read once the value reaches 100000, so "1234567" gives 123456 and the
    // value cannot overflow; "-12x" gives -12 and "abc" gives 0.
    for (; i < trimmed.size() && trimmed[i].isDigit() && value < 100000; ++i)
        value = value * 10 + trimmed[i].digitValue();
    return negative ? -value : value;
}

} // namespace

MemoryDialog::MemoryDialog(MachineState& machine, MemoryGrid& grid, QWidget* parent)
    : QDialog(parent), m(machine), m_grid(grid) {
    setModal(true);
}

// The dialog stays open after a refusal.
void MemoryDialog::Refuse() {
    QApplication::beep();
    emit refused();
}

// ---- Memory dump columns ----------------------------------------------------------------

MemoryColumnsDialog::MemoryColumnsDialog(MachineState& m, MemoryGrid& grid, QWidget* parent)
    : MemoryDialog(m, grid, parent) {
    setObjectName(QStringLiteral("dlgMemCols"));
    setWindowTitle(QStringLiteral("Memory dump columns"));
    auto* lblColList = new QLabel(QStringLiteral("Column addresses (hex)"), this);
    m_lstCols = new QListWidget(this);
    m_lstCols->setObjectName(QStringLiteral("lstCols"));
    m_lstCols->setAccessibleName(QStringLiteral("Column addresses"));
    m_lstCols->setSortingEnabled(true); // four-digit upper-case hex sorts as the addresses do
    m_txtAddCol = MakeBox("txtAddCol", QStringLiteral("New column address"), 4, this);
    m_btnAddCol =
        MakeButton(QStringLiteral("<-- &Add "), "btnAddCol", QStringLiteral("Add column"), this);
    m_btnDelCol =
        MakeButton(QStringLiteral("&Remove"), "btnDelCol", QStringLiteral("Remove column"), this);
    auto* lblNumRows = new QLabel(QStringLiteral("Rows in each column :"), this);
    m_txtMemRows = MakeBox("txtMemRows", QStringLiteral("Rows in each column"), 3, this);
    m_txtMemRows->setText(QStringLiteral("0"));
    m_btnOk = MakeButton(QStringLiteral("&OK"), "btnOk", QStringLiteral("OK"), this);
    m_btnCancel = MakeButton(QStringLiteral("Cancel"), "btnCancel", QStringLiteral("Cancel"), this);
    // With autoDefault off on all four, the button Enter presses is set only through setDefault,
    // by showEvent and the event filter.
    for (QPushButton* button : {m_btnAddCol, m_btnDelCol, m_btnOk, m_btnCancel})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblColList, 0, 0);
    layout->addWidget(m_lstCols, 1, 0, 3, 1);
    layout->addWidget(m_txtAddCol, 1, 2);
    layout->addWidget(m_btnAddCol, 1, 1);
    layout->addWidget(m_btnDelCol, 2, 1);
    layout->addWidget(lblNumRows, 4, 0);
    layout->addWidget(m_txtMemRows, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons, 5, 0, 1, 3);

    m_txtAddCol->installEventFilter(this);
    m_txtMemRows->installEventFilter(this);
    connect(m_btnAddCol, &QPushButton::clicked, this, &MemoryColumnsDialog::btnAddCol_Click);
    connect(m_btnDelCol, &QPushButton::clicked, this, &MemoryColumnsDialog::btnDelCol_Click);
    connect(m_btnOk, &QPushButton::clicked, this, &MemoryColumnsDialog::btnOk_Click);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void MemoryColumnsDialog::showEvent(QShowEvent* event) {
    // Each opening reloads the count and addresses from the machine state, so edits made in a
    // cancelled opening are gone. Addresses show as four hex digits, the form btnAddCol_Click adds
    // and btnOk_Click reads back.
    m_txtMemRows->setText(QString::number(m.MemRowCount));
    m_btnOk->setDefault(true);
    m_lstCols->clear();
    for (int k = 0; k < m.MemColCount; ++k)
        m_lstCols->addItem(QString::fromStdString(
            HexPad(static_cast<std::uint32_t>(m.MemColAddress[static_cast<std::size_t>(k)]), 4)));
    MemoryDialog::showEvent(event);
}

bool MemoryColumnsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_txtAddCol) {
        if (event->type() == QEvent::FocusIn) {
            m_btnAddCol->setDefault(true); // Enter in the box adds
        } else if (event->type() == QEvent::FocusOut) {
            m_btnOk->setDefault(true);
            // Leaving the add box gives Enter back to OK and pads the typed address to four
            // characters.
            PadAddress();
        }
    } else if (watched == m_txtMemRows && event->type() == QEvent::FocusOut) {
        ApplyRowsRule();
    }
    // The base filter's answer is returned, so the focus events still reach the boxes.
    return MemoryDialog::eventFilter(watched, event);
}

void MemoryColumnsDialog::PadAddress() {
    // An empty box is left empty rather than padded.
    if (!m_txtAddCol->text().isEmpty())
        m_txtAddCol->setText(QString::fromStdString(PadLeft(Text(m_txtAddCol), 4)));
}

void MemoryColumnsDialog::ApplyRowsRule() {
    // A count from 1 to 1023 is kept; anything else, such as "0", "-5" or text without digits,
    // puts back the machine's current row count. Only the leading number stays, so "12x" becomes
    // "12".
    const long rows = LeadingDecimal(m_txtMemRows->text());
    m_txtMemRows->setText(QString::number(rows > 0 && rows < 1024 ? rows : m.MemRowCount));
}

void MemoryColumnsDialog::btnAddCol_Click() {
    PadAddress();
    // Read after padding, so IsHex4 checks the padded four characters.
    const std::string text = Text(m_txtAddCol);
    bool refusedAdd = true;
    if (IsHex4(text)) {
        // The entry is rebuilt from the parsed value, not the typed text, so two spellings of one
        // address give the same string and the duplicate check below catches them.
        const QString entry = QString::fromStdString(HexPad(LeadingHexValue(text), 4));
        // Every four-digit start is shown: the rows that run past FFFFh stay blank, so the
        // dump can end on FFFFh itself (FFC0 with 64 rows).
        if (m_lstCols->findItems(entry, Qt::MatchExactly).isEmpty()) {
            m_lstCols->addItem(entry);
            refusedAdd = false;
        }
    }
    // Refused both when the text is not four hex digits and when the address is already listed;
    // either way Add stays default and the text is selected for the next address.
    if (refusedAdd) Refuse();
    m_btnAddCol->setDefault(true);
    m_txtAddCol->selectAll();
}

void MemoryColumnsDialog::btnDelCol_Click() {
    QListWidgetItem* selected = m_lstCols->currentItem();
    // Removing needs a current row that is also selected; with none, the click is refused.
    if (!selected || !selected->isSelected()) {
        Refuse();
        return;
    }
    // Deleting the item also takes it out of the list.
    delete selected;
    // When the deletion leaves nothing selected, the last row becomes current and selected, so a
    // further Remove click has a row to act on.
    if (m_lstCols->count() > 0 && m_lstCols->selectedItems().isEmpty()) {
        m_lstCols->setCurrentRow(m_lstCols->count() - 1);
        m_lstCols->item(m_lstCols->count() - 1)->setSelected(true);
    }
}

void MemoryColumnsDialog::btnOk_Click() {
    // The rows rule runs first, so the box holds a count from 1 to 1023 or the current count
    // before it is read back.
    ApplyRowsRule();
    m.MemRowCount = static_cast<int>(LeadingDecimal(m_txtMemRows->text()));
    m.MemColCount = m_lstCols->count();
    m.MemColAddress.clear();
    // Addresses are stored in list order, which the sorted list keeps ascending, and MemColCount
    // equals the number stored.
    for (int k = 0; k < m_lstCols->count(); ++k)
        m.MemColAddress.push_back(
            static_cast<std::int32_t>(LeadingHexValue(m_lstCols->item(k)->text().toStdString())));
    // The grid is flagged dirty before it is rebuilt, and the rebuild runs after accept() and the
    // pending events.
    m.MemGridDirty = true;
    accept();
    QCoreApplication::processEvents();
    m_grid.RebuildMemoryGrid();
}

// ---- Fill Memory -------------------------------------------------------------------------

FillMemoryDialog::FillMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent)
    : MemoryDialog(m, grid, parent) {
    setObjectName(QStringLiteral("dlgFillMem"));
    setWindowTitle(QStringLiteral("Fill Memory"));
    m_txtStAdd = MakeBox("txtStAdd", QStringLiteral("Start address"), 4, this);
    m_txtEndAdd = MakeBox("txtEndAdd", QStringLiteral("End address"), 4, this);
    m_txtFillData = MakeBox("txtFillData", QStringLiteral("Fill with data"), 2, this);
    m_btnFill = MakeButton(QStringLiteral("&Fill"), "btnFill", QStringLiteral("Fill"), this);
    auto* btnCancel =
        MakeButton(QStringLiteral("Cancel"), "btnCancel", QStringLiteral("Cancel"), this);
    // Fill is the default button, so Enter in any box fills; Cancel never takes that role when it
    // has the focus.
    m_btnFill->setDefault(true);
    btnCancel->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Start address :"), this), 0, 0);
    layout->addWidget(m_txtStAdd, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("End address :"), this), 1, 0);
    layout->addWidget(m_txtEndAdd, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Fill with data :"), this), 2, 0);
    layout->addWidget(m_txtFillData, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("(Leave blank to fill with 0's)"), this), 3, 0, 1,
                      2);
    layout->addWidget(m_btnFill, 0, 2);
    layout->addWidget(btnCancel, 1, 2);

    connect(m_btnFill, &QPushButton::clicked, this, &FillMemoryDialog::btnFill_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FillMemoryDialog::btnFill_Click() {
    // The texts go as typed; FillMemoryBlock decides what is valid, and on false the dialog stays
    // open for a correction.
    if (!FillMemoryBlock(m, Text(m_txtStAdd), Text(m_txtEndAdd), Text(m_txtFillData))) {
        Refuse();
        return;
    }
    // The grid shows the new bytes before its change marks are cleared.
    m_grid.RebuildMemoryGrid();
    // The user's own bytes are no change of the program's to point out.
    m_grid.ClearChangeMarks();
    accept();
}

// ---- Copy memory block -------------------------------------------------------------------

CopyMemoryDialog::CopyMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent)
    : MemoryDialog(m, grid, parent) {
    setObjectName(QStringLiteral("dlgCopyMem"));
    setWindowTitle(QStringLiteral("Copy memory block"));
    m_txtStAdd = MakeBox("txtStAdd", QStringLiteral("Source start address"), 4, this);
    m_txtEndAdd = MakeBox("txtEndAdd", QStringLiteral("Source end address"), 4, this);
    m_txtDest = MakeBox("txtDest", QStringLiteral("Destination start address"), 4, this);
    m_btnCopy = MakeButton(QStringLiteral("&Copy"), "btnCopy", QStringLiteral("Copy"), this);
    auto* btnCancel =
        MakeButton(QStringLiteral("Cancel"), "btnCancel", QStringLiteral("Cancel"), this);
    // Copy is the default button, so Enter in any box copies; Cancel never takes that role.
    m_btnCopy->setDefault(true);
    btnCancel->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    auto* source = new QLabel(QStringLiteral("Source"), this);
    auto* destination = new QLabel(QStringLiteral("Destination"), this);
    // Both headings use the Source label's own font, made bold.
    QFont heading = source->font();
    heading.setBold(true);
    source->setFont(heading);
    destination->setFont(heading);
    layout->addWidget(source, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Start address :"), this), 1, 0);
    layout->addWidget(m_txtStAdd, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("End address :"), this), 2, 0);
    layout->addWidget(m_txtEndAdd, 2, 1);
    layout->addWidget(destination, 3, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Start address :"), this), 4, 0);
    layout->addWidget(m_txtDest, 4, 1);
    layout->addWidget(m_btnCopy, 1, 2);
    layout->addWidget(btnCancel, 2, 2);

    connect(m_btnCopy, &QPushButton::clicked, this, &CopyMemoryDialog::btnCopy_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CopyMemoryDialog::btnCopy_Click() {
    // A destination block that would run past FFFFh is refused like the other invalid input.
    if (!CopyMemoryBlock(m, Text(m_txtStAdd), Text(m_txtEndAdd), Text(m_txtDest))) {
        Refuse();
        return;
    }
    // The grid shows the copied bytes before its change marks are cleared.
    m_grid.RebuildMemoryGrid();
    // The user's own bytes are no change of the program's to point out.
    m_grid.ClearChangeMarks();
    accept();
}

} // namespace corvane
