// The three memory dialogs: which columns the dump shows ("Memory dump columns"), filling a
// block ("Fill Memory") and copying a block ("Copy memory block"). Each is created once and only
// shown and hidden, so the values typed into it are kept between uses. Invalid input is refused
// with a beep (and the refused() signal) and changes nothing.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane {

struct MachineState;
class MemoryGrid;


class MemoryDialog : public QDialog {
    Q_OBJECT
public:
    MemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent);

signals:
    // Input was refused; the dialog beeped and nothing changed.
    void refused();

protected:
    void refuse();

    MachineState& m_;
    MemoryGrid& grid_;
};

class MemoryColumnsDialog : public MemoryDialog {
    Q_OBJECT
public:
    MemoryColumnsDialog(MachineState& m, MemoryGrid& grid, QWidget* parent = nullptr);

    QListWidget* lstCols() const { return lstCols_; }
    QLineEdit* txtAddCol() const { return txtAddCol_; }
    QLineEdit* txtMemRows() const { return txtMemRows_; }
    QPushButton* btnAddCol() const { return btnAddCol_; }
    QPushButton* btnDelCol() const { return btnDelCol_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    void btnAddCol_Click();
    void btnDelCol_Click();
    void btnOk_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void padAddress();
    void applyRowsRule();

    QListWidget* lstCols_;
    QLineEdit* txtAddCol_;
    QLineEdit* txtMemRows_;
    QPushButton* btnAddCol_;
    QPushButton* btnDelCol_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};

class FillMemoryDialog : public MemoryDialog {
    Q_OBJECT
public:
    FillMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent = nullptr);

    QLineEdit* txtStAdd() const { return txtStAdd_; }
    QLineEdit* txtEndAdd() const { return txtEndAdd_; }
    QLineEdit* txtFillData() const { return txtFillData_; }
    QPushButton* btnFill() const { return btnFill_; }

    void btnFill_Click();

private:
    QLineEdit* txtStAdd_;
    QLineEdit* txtEndAdd_;
    QLineEdit* txtFillData_;
    QPushButton* btnFill_;
};

class CopyMemoryDialog : public MemoryDialog {
    Q_OBJECT
public:
    CopyMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent = nullptr);

    QLineEdit* txtStAdd() const { return txtStAdd_; }
    QLineEdit* txtEndAdd() const { return txtEndAdd_; }
    QLineEdit* txtDest() const { return txtDest_; }
    QPushButton* btnCopy() const { return btnCopy_; }

    void btnCopy_Click();

private:
    QLineEdit* txtStAdd_;
    QLineEdit* txtEndAdd_;
    QLineEdit* txtDest_;
    QPushButton* btnCopy_;
};

} // namespace corvane
