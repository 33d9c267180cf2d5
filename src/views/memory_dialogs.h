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
    void Refuse();

    MachineState& m;
    MemoryGrid& m_grid;
};

class MemoryColumnsDialog : public MemoryDialog {
    Q_OBJECT
public:
    MemoryColumnsDialog(MachineState& m, MemoryGrid& grid, QWidget* parent = nullptr);

    QListWidget* lstCols() const { return m_lstCols; }
    QLineEdit* txtAddCol() const { return m_txtAddCol; }
    QLineEdit* txtMemRows() const { return m_txtMemRows; }
    QPushButton* btnAddCol() const { return m_btnAddCol; }
    QPushButton* btnDelCol() const { return m_btnDelCol; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    void btnAddCol_Click();
    void btnDelCol_Click();
    void btnOk_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PadAddress();
    void ApplyRowsRule();

    QListWidget* m_lstCols;
    QLineEdit* m_txtAddCol;
    QLineEdit* m_txtMemRows;
    QPushButton* m_btnAddCol;
    QPushButton* m_btnDelCol;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};

class FillMemoryDialog : public MemoryDialog {
    Q_OBJECT
public:
    FillMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent = nullptr);

    QLineEdit* txtStAdd() const { return m_txtStAdd; }
    QLineEdit* txtEndAdd() const { return m_txtEndAdd; }
    QLineEdit* txtFillData() const { return m_txtFillData; }
    QPushButton* btnFill() const { return m_btnFill; }

    void btnFill_Click();

private:
    QLineEdit* m_txtStAdd;
    QLineEdit* m_txtEndAdd;
    QLineEdit* m_txtFillData;
    QPushButton* m_btnFill;
};

class CopyMemoryDialog : public MemoryDialog {
    Q_OBJECT
public:
    CopyMemoryDialog(MachineState& m, MemoryGrid& grid, QWidget* parent = nullptr);

    QLineEdit* txtStAdd() const { return m_txtStAdd; }
    QLineEdit* txtEndAdd() const { return m_txtEndAdd; }
    QLineEdit* txtDest() const { return m_txtDest; }
    QPushButton* btnCopy() const { return m_btnCopy; }

    void btnCopy_Click();

private:
    QLineEdit* m_txtStAdd;
    QLineEdit* m_txtEndAdd;
    QLineEdit* m_txtDest;
    QPushButton* m_btnCopy;
};

} // namespace corvane
