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

QLineEdit* MakeBox(const char* name, int maxLength, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    SelectAllOnFocus(box);
    return box;
}

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

// The decimal number at the start of `text`, as the rows box reads it: blanks first, an
// optional sign, digits; 0 when there are none.
long LeadingDecimal(const QString& text) {
    const QString trimmed = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+')) negative = trimmed[i++] == u'-';
    long value = 0;
    for (; i < trimmed.size() && trimmed[i].isDigit() && value < 100000; ++i) value = value * 10 + trimmed[i].digitValue();
    return negative ? -value : value;
}

} // namespace

MemoryDialog::MemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent)
    : QDialog(parent), m_(m), grid_(grid) {
    setModal(true);
}

void MemoryDialog::refuse() {
    QApplication::beep();
    emit refused();
}

// ---- Memory dump columns ----------------------------------------------------------------

MemoryColumnsDialog::MemoryColumnsDialog(MachineState& m, MemoryGrid& grid, QWidget* parent)
    : MemoryDialog(m, grid, parent) {
    setObjectName(QStringLiteral("dlgMemCols"));
    setWindowTitle(QStringLiteral("Memory dump columns"));
    auto* lblColList = new QLabel(QStringLiteral("Column addresses (hex)"), this);
    lstCols_ = new QListWidget(this);
    lstCols_->setObjectName(QStringLiteral("lstCols"));
    lstCols_->setSortingEnabled(true); // four-digit upper-case hex sorts as the addresses do
    txtAddCol_ = MakeBox("txtAddCol", 4, this);
    btnAddCol_ = MakeButton(QStringLiteral("<-- &Add "), "btnAddCol", this);
    btnDelCol_ = MakeButton(QStringLiteral("&Remove"), "btnDelCol", this);
    auto* lblNumRows = new QLabel(QStringLiteral("Rows in each column :"), this);
    txtMemRows_ = MakeBox("txtMemRows", 3, this);
    txtMemRows_->setText(QStringLiteral("0"));
    btnOk_ = MakeButton(QStringLiteral("&OK"), "btnOk", this);
    btnCancel_ = MakeButton(QStringLiteral("Cancel"), "btnCancel", this);
    for (QPushButton* button : {btnAddCol_, btnDelCol_, btnOk_, btnCancel_}) button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblColList, 0, 0);
    layout->addWidget(lstCols_, 1, 0, 3, 1);
    layout->addWidget(txtAddCol_, 1, 2);
    layout->addWidget(btnAddCol_, 1, 1);
    layout->addWidget(btnDelCol_, 2, 1);
    layout->addWidget(lblNumRows, 4, 0);
    layout->addWidget(txtMemRows_, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons, 5, 0, 1, 3);

    txtAddCol_->installEventFilter(this);
    txtMemRows_->installEventFilter(this);
    connect(btnAddCol_, &QPushButton::clicked, this, &MemoryColumnsDialog::btnAddCol_Click);
    connect(btnDelCol_, &QPushButton::clicked, this, &MemoryColumnsDialog::btnDelCol_Click);
    connect(btnOk_, &QPushButton::clicked, this, &MemoryColumnsDialog::btnOk_Click);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void MemoryColumnsDialog::showEvent(QShowEvent* event) {
    txtMemRows_->setText(QString::number(m_.MemRowCount));
    btnOk_->setDefault(true);
    lstCols_->clear();
    for (int k = 0; k < m_.MemColCount; ++k)
        lstCols_->addItem(QString::fromStdString(
            HexPad(static_cast<std::uint32_t>(m_.MemColAddress[static_cast<std::size_t>(k)]), 4)));
    MemoryDialog::showEvent(event);
}

bool MemoryColumnsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtAddCol_) {
        if (event->type() == QEvent::FocusIn) {
            btnAddCol_->setDefault(true); // Enter in the box adds
        } else if (event->type() == QEvent::FocusOut) {
            btnOk_->setDefault(true);
            padAddress();
        }
    } else if (watched == txtMemRows_ && event->type() == QEvent::FocusOut) {
        applyRowsRule();
    }
    return MemoryDialog::eventFilter(watched, event);
}

void MemoryColumnsDialog::padAddress() {
    if (!txtAddCol_->text().isEmpty())
        txtAddCol_->setText(QString::fromStdString(PadLeft(Text(txtAddCol_), 4)));
}

void MemoryColumnsDialog::applyRowsRule() {
    const long rows = LeadingDecimal(txtMemRows_->text());
    txtMemRows_->setText(QString::number(rows > 0 && rows < 1024 ? rows : m_.MemRowCount));
}

void MemoryColumnsDialog::btnAddCol_Click() {
    padAddress();
    const std::string text = Text(txtAddCol_);
    bool refusedAdd = true;
    if (IsHex4(text)) {
        const QString entry = QString::fromStdString(HexPad(LeadingHexValue(text), 4));
        // Every four-digit start is shown: the rows that run past FFFFh stay blank, so the
        // dump can end on FFFFh itself (FFC0 with 64 rows).
        if (lstCols_->findItems(entry, Qt::MatchExactly).isEmpty()) {
            lstCols_->addItem(entry);
            refusedAdd = false;
        }
    }
    if (refusedAdd) refuse();
    btnAddCol_->setDefault(true);
    txtAddCol_->selectAll();
}

void MemoryColumnsDialog::btnDelCol_Click() {
    QListWidgetItem* selected = lstCols_->currentItem();
    if (!selected || !selected->isSelected()) {
        refuse();
        return;
    }
    delete selected;
    if (lstCols_->count() > 0 && lstCols_->selectedItems().isEmpty()) {
        lstCols_->setCurrentRow(lstCols_->count() - 1);
        lstCols_->item(lstCols_->count() - 1)->setSelected(true);
    }
}

void MemoryColumnsDialog::btnOk_Click() {
    applyRowsRule();
    m_.MemRowCount = static_cast<int>(LeadingDecimal(txtMemRows_->text()));
    m_.MemColCount = lstCols_->count();
    m_.MemColAddress.clear();
    for (int k = 0; k < lstCols_->count(); ++k)
        m_.MemColAddress.push_back(static_cast<std::int32_t>(LeadingHexValue(lstCols_->item(k)->text().toStdString())));
    m_.MemGridDirty = true;
    accept();
    QCoreApplication::processEvents();
    grid_.RebuildMemoryGrid();
}

// ---- Fill Memory -------------------------------------------------------------------------

FillMemoryDialog::FillMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent)
    : MemoryDialog(m, grid, parent) {
    setObjectName(QStringLiteral("dlgFillMem"));
    setWindowTitle(QStringLiteral("Fill Memory"));
    txtStAdd_ = MakeBox("txtStAdd", 4, this);
    txtEndAdd_ = MakeBox("txtEndAdd", 4, this);
    txtFillData_ = MakeBox("txtFillData", 2, this);
    btnFill_ = MakeButton(QStringLiteral("&Fill"), "btnFill", this);
    auto* btnCancel = MakeButton(QStringLiteral("Cancel"), "btnCancel", this);
    btnFill_->setDefault(true);
    btnCancel->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Start address :"), this), 0, 0);
    layout->addWidget(txtStAdd_, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("End address :"), this), 1, 0);
    layout->addWidget(txtEndAdd_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Fill with data :"), this), 2, 0);
    layout->addWidget(txtFillData_, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("(Leave blank to fill with 0's)"), this), 3, 0, 1, 2);
    layout->addWidget(btnFill_, 0, 2);
    layout->addWidget(btnCancel, 1, 2);

    connect(btnFill_, &QPushButton::clicked, this, &FillMemoryDialog::btnFill_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FillMemoryDialog::btnFill_Click() {
    if (!FillMemoryBlock(m_, Text(txtStAdd_), Text(txtEndAdd_), Text(txtFillData_))) {
        refuse();
        return;
    }
    grid_.RebuildMemoryGrid();
    accept();
}

// ---- Copy memory block -------------------------------------------------------------------

CopyMemoryDialog::CopyMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent)
    : MemoryDialog(m, grid, parent) {
    setObjectName(QStringLiteral("dlgCopyMem"));
    setWindowTitle(QStringLiteral("Copy memory block"));
    txtStAdd_ = MakeBox("txtStAdd", 4, this);
    txtEndAdd_ = MakeBox("txtEndAdd", 4, this);
    txtDest_ = MakeBox("txtDest", 4, this);
    btnCopy_ = MakeButton(QStringLiteral("&Copy"), "btnCopy", this);
    auto* btnCancel = MakeButton(QStringLiteral("Cancel"), "btnCancel", this);
    btnCopy_->setDefault(true);
    btnCancel->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    auto* source = new QLabel(QStringLiteral("Source"), this);
    auto* destination = new QLabel(QStringLiteral("Destination"), this);
    QFont heading = source->font();
    heading.setBold(true);
    source->setFont(heading);
    destination->setFont(heading);
    layout->addWidget(source, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Start address :"), this), 1, 0);
    layout->addWidget(txtStAdd_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("End address :"), this), 2, 0);
    layout->addWidget(txtEndAdd_, 2, 1);
    layout->addWidget(destination, 3, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Start address :"), this), 4, 0);
    layout->addWidget(txtDest_, 4, 1);
    layout->addWidget(btnCopy_, 1, 2);
    layout->addWidget(btnCancel, 2, 2);

    connect(btnCopy_, &QPushButton::clicked, this, &CopyMemoryDialog::btnCopy_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CopyMemoryDialog::btnCopy_Click() {
    // A destination block that would run past FFFFh is refused like the other invalid input.
    if (!CopyMemoryBlock(m_, Text(txtStAdd_), Text(txtEndAdd_), Text(txtDest_))) {
        refuse();
        return;
    }
    grid_.RebuildMemoryGrid();
    accept();
}

} // namespace corvane
