// The register and flag panel (`frmRegs`, "CPU Registers"): eleven register boxes that write
// into the machine state as the user types, and eight flag bits that toggle on a click.
#pragma once

#include <array>
#include <cstdint>

#include <QGroupBox>

class QLabel;
class QLineEdit;

namespace corvane {

struct MachineState;

class RegisterPanel : public QGroupBox {
    Q_OBJECT
public:
    // Box indexes of txtReg: 1..8 are the register slots Reg[1..8] (7 is the hidden M slot).
    static constexpr int kBoxFlags = 0, kBoxB = 1, kBoxC = 2, kBoxD = 3, kBoxE = 4, kBoxH = 5,
                         kBoxL = 6, kBoxDummy = 7, kBoxA = 8, kBoxSP = 9, kBoxPC = 10;
    static constexpr int kBoxCount = 11;

    explicit RegisterPanel(MachineState& m, QWidget* parent = nullptr);

    // Writes every box and flag bit from the machine state. With markChanges the boxes whose
    // value differs from the last such redraw are marked; the redraws after every instruction
    // of a monitored run pass false, so the marks compare whole runs and steps and cost nothing.
    void ShowRegisters(bool markChanges = true);
    // Writes the flag bits (and the Flags box) from the machine state.
    void ShowFlags();

    QLineEdit* txtReg(int index) const;
    QLabel* lblFlag(int index) const;
    QLabel* lblFlagName(int index) const;

signals:
    // Enter was pressed in a register box.
    void enterPressed();
    // The user changed a register or a flag bit by hand.
    void registersEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void CommitBox(int index);
    void CanonicalizeBox(int index);
    std::uint32_t fieldValue(int index) const;
    // What flag bit `bit` means, as its tooltip says.
    static QString FlagMeaning(int bit);
    void MarkChanged(int index, bool changed);
    void MarkFlagChanged(int bit, bool changed);
    // Draws `widget`'s text (its `role` colour) in the red of a change, or in the panel's own.
    void PaintChanged(QWidget* widget, QPalette::ColorRole role, bool changed);
    void ToggleFlag(int bit);

    MachineState& m;
    std::array<QLineEdit*, kBoxCount> m_boxes{};
    std::array<QLabel*, 8> m_flags{};
    std::array<QLabel*, 8> m_flagNames{};
    // Values at the last redraw, so that a redraw can mark the boxes whose value changed.
    std::array<std::uint32_t, kBoxCount> m_shown{};
    std::array<bool, kBoxCount> m_marked{};
    std::array<bool, 8> m_flagMarked{};
    bool m_shownOnce = false;
};

} // namespace corvane
