// The register and flag panel, typed into and clicked as a user does.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "model/machine_state.h"
#include "views/palette_colours.h"
#include "views/register_panel.h"

using namespace corvane;

// Each test gets a fresh window built in init, holding the panel over a spare line edit. The panel
// edits m_ directly: tests set fields in m_, call ShowRegisters, drive the widgets with clicks and
// keys, then read m_ and the widgets back.
class RegisterPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionsAndBoxes();
    void typing_data();
    void typing();
    void spGrowsWithEachDigit();
    void enterEmitsAndInsertsNothing();
    void flagToggling_data();
    void flagToggling();
    void showRegistersRewritesOnlyChangedSlots();
    void tabFollowsScreenOrder();
    void spaceTogglesFocusedFlag();
    void flagTooltipsSayWhatTheFlagMeans_data();
    void flagTooltipsSayWhatTheFlagMeans();
    void changedBoxesAndBitsShowTheOldValue();
    void accessibleNames_data();
    void accessibleNames();

private:
    // Moving focus to the spare edit makes the register box lose focus. That is when typed text is
    // committed and redrawn in its final form, for example "3" becomes "03". QTRY_VERIFY waits
    // because focus changes are delivered through events.
    void leaveBox() {
        other_->setFocus();
        QTRY_VERIFY(other_->hasFocus());
    }

    // The state the panel was constructed with; tests write to it and read from it directly.
    MachineState m_;
    // Owns panel_ and other_, so deleting it in cleanup frees all three.
    QWidget* window_ = nullptr;
    RegisterPanel* panel_ = nullptr;
    QLineEdit* other_ = nullptr;
};

void RegisterPanelTest::tabFollowsScreenOrder() {
    // Left to right, top to bottom: the A row (A, Flags), B C, D E, H L SP PC, then the flag
    // bits from S (bit 7) to CY (bit 0), then on to the next widget of the window.
    const QStringList expected = {"txtReg8",  "txtReg0",  "txtReg1",  "txtReg2",  "txtReg3",
                                  "txtReg4",  "txtReg5",  "txtReg6",  "txtReg9",  "txtReg10",
                                  "lblFlag7", "lblFlag6", "lblFlag5", "lblFlag4", "lblFlag3",
                                  "lblFlag2", "lblFlag1", "lblFlag0"};
    panel_->txtReg(RegisterPanel::kBoxA)->setFocus();
    QTRY_VERIFY(panel_->txtReg(RegisterPanel::kBoxA)->hasFocus());
    QStringList forward;
    // Each widget's name is recorded before pressing Tab, so the list starts at the A box. After
    // 18 presses, focus has to leave the panel and land on other_.
    for (int i = 0; i < expected.size(); ++i) {
        forward << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(forward, expected);
    QCOMPARE(QApplication::focusWidget(), other_);

    QStringList backward;
    // Shift+Tab walks back from other_. Prepending each name rebuilds forward order, so matching
    // expected proves the reverse path visits the same widgets in exact reverse.
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(backward, expected);
}

void RegisterPanelTest::spaceTogglesFocusedFlag() {
    m_.Flags = 0x00;
    panel_->ShowRegisters();
    panel_->txtReg(RegisterPanel::kBoxPC)->setFocus();
    QTRY_VERIFY(panel_->txtReg(RegisterPanel::kBoxPC)->hasFocus());
    // Tab from PC lands on lblFlag(7) (S), and a second Tab reaches lblFlag(6), which is Z.
    QTest::keyClick(panel_->txtReg(RegisterPanel::kBoxPC), Qt::Key_Tab);
    QTest::keyClick(panel_->lblFlag(7), Qt::Key_Tab);
    QVERIFY(panel_->lblFlag(6)->hasFocus()); // Z
    QTest::keyClick(panel_->lblFlag(6), Qt::Key_Space);
    // Z is bit 6, so toggling it on an empty byte gives 0x40, and the Flags box shows "40".
    QCOMPARE(int(m_.Flags), 0x40);
    QCOMPARE(panel_->lblFlag(6)->text(), QStringLiteral("1"));
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxFlags)->text(), QStringLiteral("40"));
    // A screen reader hears the bit's name, then its state.
    QCOMPARE(panel_->lblFlag(6)->accessibleDescription(), QStringLiteral("Set"));
    QTest::keyClick(panel_->lblFlag(6), Qt::Key_Space);
    QCOMPARE(int(m_.Flags), 0x00);
    QCOMPARE(panel_->lblFlag(6)->accessibleDescription(), QStringLiteral("Clear"));
    QVERIFY(panel_->lblFlag(6)->hasFocus());
}

// Runs before every test. The window must be active, or the simulated keys and focus changes have
// no target; qWaitForWindowActive fails the test in that case.
void RegisterPanelTest::init() {
    m_ = MachineState{};
    // Sets the starting register values that captionsAndBoxes expects, such as PC 1000 and SP
    // FFF0.
    InitMachineState(m_);
    window_ = new QWidget;
    auto* layout = new QVBoxLayout(window_);
    panel_ = new RegisterPanel(m_, window_);
    other_ = new QLineEdit(window_);
    layout->addWidget(panel_);
    layout->addWidget(other_);
    // Fills the boxes from m_, so later redraws have a previous value to compare against.
    panel_->ShowRegisters();
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
}

// Deleting the window also deletes the panel and the spare edit. The pointer is cleared so no test
// can reach a freed window.
void RegisterPanelTest::cleanup() {
    delete window_;
    window_ = nullptr;
}

void RegisterPanelTest::captionsAndBoxes() {
    QCOMPARE(panel_->title(), QStringLiteral("CPU Registers"));
    // The captions run left to right from bit 7 down, so lblFlagName(i) names bit 7 - i, while
    // lblFlag(i) is bit i.
    const char* const names[8] = {"S", "Z", "-", "AC", "-", "P", "-", "CY"};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(panel_->lblFlagName(i)->text(), QString::fromLatin1(names[i]));
    QVERIFY(panel_->findChildren<QLabel*>().size() > 0);
    QStringList captions;
    for (QLabel* label : panel_->findChildren<QLabel*>()) captions << label->text();
    for (const char* caption :
         {"A", "B", "C", "D", "E", "H", "L", "SP", "PC", "Flags", "Click to toggle flag bits"})
        QVERIFY2(captions.contains(QString::fromLatin1(caption)), caption);
    // kBoxDummy is inside the box index range but stays hidden, so it is skipped here and checked
    // separately below.
    for (int i = 0; i < RegisterPanel::kBoxCount; ++i) {
        if (i == RegisterPanel::kBoxDummy) continue;
        // SP and PC are 16-bit and take four hex digits; every other box takes two.
        const bool wide = i == RegisterPanel::kBoxSP || i == RegisterPanel::kBoxPC;
        QCOMPARE(panel_->txtReg(i)->maxLength(), wide ? 4 : 2);
        QVERIFY(panel_->txtReg(i)->isVisible());
    }
    QVERIFY(!panel_->txtReg(RegisterPanel::kBoxDummy)->isVisible());
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxPC)->text(), QStringLiteral("1000"));
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxSP)->text(), QStringLiteral("FFF0"));
    // The left box of a pair leans right against its partner.
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxH)->alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxL)->alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
}

// whileTyping is the register value after the keys are typed with focus still in the box.
// shownAfter and after are the text and value once focus has left. For example, "1g": the 1
// commits 1, the g is not hex so the value stays 1, and leaving shows "01".
void RegisterPanelTest::typing_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("whileTyping");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<int>("after");
    QTest::newRow("A: 3 commits at once") << RegisterPanel::kBoxA << 0x55 << "3" << 3 << "03" << 3;
    // G is not hex, so the value stays 0x55 while typing. Leaving the box still commits the text
    // as 0 and shows "00".
    QTest::newRow("B: G commits nothing, then 0")
        << RegisterPanel::kBoxB << 0x55 << "G" << 0x55 << "00" << 0;
    QTest::newRow("C: 1g keeps 1") << RegisterPanel::kBoxC << 0x55 << "1g" << 1 << "01" << 1;
    QTest::newRow("L: lower case") << RegisterPanel::kBoxL << 0 << "af" << 0xAF << "AF" << 0xAF;
    QTest::newRow("Flags: c3") << RegisterPanel::kBoxFlags << 0 << "c3" << 0xC3 << "C3" << 0xC3;
    // 0x12 is committed as soon as it is typed, and leaving pads the text to four digits.
    QTest::newRow("PC: 12 becomes 0012")
        << RegisterPanel::kBoxPC << 0x1000 << "12" << 0x12 << "0012" << 0x12;
    QTest::newRow("PC: 2x keeps 2") << RegisterPanel::kBoxPC << 0x1000 << "2x" << 2 << "0002" << 2;
}

void RegisterPanelTest::typing() {
    QFETCH(int, box);
    QFETCH(int, before);
    QFETCH(QString, keys);
    QFETCH(int, whileTyping);
    QFETCH(QString, shownAfter);
    QFETCH(int, after);
    // Flags and PC are separate members. Every other box in the data uses its box number directly
    // as the index into Reg.
    auto field = [&]() -> int {
        if (box == RegisterPanel::kBoxFlags) return m_.Flags;
        if (box == RegisterPanel::kBoxPC) return m_.PC;
        return m_.Reg[static_cast<std::size_t>(box)];
    };
    if (box == RegisterPanel::kBoxFlags)
        m_.Flags = static_cast<std::uint8_t>(before);
    else if (box == RegisterPanel::kBoxPC)
        m_.PC = static_cast<std::uint16_t>(before);
    else
        m_.Reg[static_cast<std::size_t>(box)] = static_cast<std::uint8_t>(before);
    panel_->ShowRegisters();

    QLineEdit* edit = panel_->txtReg(box);
    // A mouse click, not setFocus, so the focus reaches the box the way a user's does.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    // Gaining the focus selects the whole text, so typing replaces it.
    QTRY_COMPARE(edit->selectedText(), edit->text());
    QTest::keyClicks(edit, keys);
    // Until focus leaves, the box shows exactly what was typed: lower case and unpadded.
    QCOMPARE(edit->text(), keys);
    QCOMPARE(field(), whileTyping);
    leaveBox();
    QCOMPARE(edit->text(), shownAfter);
    QCOMPARE(field(), after);
    // A committed Flags byte also redraws the eight bit labels. For example, C3 sets bits 0, 1, 6
    // and 7.
    if (box == RegisterPanel::kBoxFlags) {
        for (int i = 0; i < 8; ++i)
            QCOMPARE(panel_->lblFlag(i)->text(),
                     (after >> i) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void RegisterPanelTest::spGrowsWithEachDigit() {
    QLineEdit* sp = panel_->txtReg(RegisterPanel::kBoxSP);
    sp->setFocus();
    QTRY_VERIFY(sp->hasFocus());
    // Each F is committed as it is typed, so SP grows F, FF, FFF, FFFF.
    const int expected[] = {0xF, 0xFF, 0xFFF, 0xFFFF};
    for (int value : expected) {
        QTest::keyClick(sp, Qt::Key_F, Qt::NoModifier);
        QCOMPARE(int(m_.SP), value);
    }
    // maxLength 4 drops the fifth key. The text stays lower case until focus leaves.
    QTest::keyClick(sp, Qt::Key_F); // a fifth digit does not fit
    QCOMPARE(sp->text(), QStringLiteral("ffff"));
    leaveBox();
    QCOMPARE(sp->text(), QStringLiteral("FFFF"));
    QCOMPARE(int(m_.SP), 0xFFFF);
}

void RegisterPanelTest::enterEmitsAndInsertsNothing() {
    QSignalSpy entered(panel_, &RegisterPanel::enterPressed);
    QLineEdit* b = panel_->txtReg(RegisterPanel::kBoxB);
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    // The value is committed as it is typed. Return and keypad Enter each emit enterPressed once,
    // add no text, and do not redraw the box, which still shows the raw "4".
    QTest::keyClicks(b, "4");
    QTest::keyClick(b, Qt::Key_Return);
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(entered.count(), 2);
    QCOMPARE(b->text(), QStringLiteral("4"));
    QCOMPARE(int(m_.Reg[kRegB]), 4);
}

// Each row names a bit, the byte before, the byte after one click, and the Flags box text. For
// example, "bit 3 sets" gives 0x41 with 0x08 added, which is 0x49.
void RegisterPanelTest::flagToggling_data() {
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("box");
    QTest::newRow("CY sets") << 0 << 0x00 << 0x01 << "01";
    QTest::newRow("bit 5 sets") << 5 << 0x00 << 0x20 << "20";
    QTest::newRow("bit 3 sets") << 3 << 0x41 << 0x49 << "49";
    QTest::newRow("bit 1 sets") << 1 << 0x00 << 0x02 << "02";
    // Bit 7 of 0x81 is set, so the click clears it and leaves 0x01.
    QTest::newRow("S clears") << 7 << 0x81 << 0x01 << "01";
    QTest::newRow("Z clears") << 6 << 0xFF << 0xBF << "BF";
}

void RegisterPanelTest::flagToggling() {
    QFETCH(int, bit);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, box);
    m_.Flags = static_cast<std::uint8_t>(before);
    panel_->ShowRegisters();
    // The click flips just this bit, and the box and all eight labels follow at once.
    QTest::mouseClick(panel_->lblFlag(bit), Qt::LeftButton);
    QCOMPARE(int(m_.Flags), after);
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxFlags)->text(), box);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(panel_->lblFlag(i)->text(),
                 (after >> i) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // A second click restores the byte.
    QTest::mouseClick(panel_->lblFlag(bit), Qt::LeftButton);
    QCOMPARE(int(m_.Flags), before);
}

void RegisterPanelTest::showRegistersRewritesOnlyChangedSlots() {
    m_.Reg[kRegB] = 0x12;
    m_.Reg[kRegH] = 0xAB;
    m_.SP = 0x2345;
    panel_->ShowRegisters();
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxB)->text(), QStringLiteral("12"));
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxH)->text(), QStringLiteral("AB"));
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxSP)->text(), QStringLiteral("2345"));

    // The spies count text rewrites from here on. B keeps its value, so it must not be rewritten;
    // C gets a new value, so it is rewritten exactly once.
    QSignalSpy bChanged(panel_->txtReg(RegisterPanel::kBoxB), &QLineEdit::textChanged);
    QSignalSpy cChanged(panel_->txtReg(RegisterPanel::kBoxC), &QLineEdit::textChanged);
    m_.Reg[kRegC] = 0x01;
    panel_->ShowRegisters();
    QCOMPARE(bChanged.count(), 0);
    QCOMPARE(cChanged.count(), 1);
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxC)->text(), QStringLiteral("01"));
    // A box whose value changed since the previous redraw is marked.
    QVERIFY(panel_->txtReg(RegisterPanel::kBoxC)->property("changed").toBool());
    QVERIFY(!panel_->txtReg(RegisterPanel::kBoxB)->property("changed").toBool());
}

void RegisterPanelTest::flagTooltipsSayWhatTheFlagMeans_data() {
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::newRow("S") << 7 << "S"
                       << "S: sign, bit 7 of the result";
    QTest::newRow("Z") << 6 << "Z"
                       << "Z: zero, set when the result is 0";
    QTest::newRow("bit 5") << 5 << "-"
                           << "Bit 5: no flag";
    QTest::newRow("AC") << 4 << "AC"
                        << "AC: auxiliary carry, a carry out of bit 3 (DAA reads it)";
    QTest::newRow("P") << 2 << "P"
                       << "P: parity, set when the result has an even number of 1 bits";
    QTest::newRow("CY") << 0 << "CY"
                        << "CY: carry, a carry out of bit 7 or a borrow into it";
}

void RegisterPanelTest::flagTooltipsSayWhatTheFlagMeans() {
    QFETCH(int, bit);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    QCOMPARE(panel_->lblFlag(bit)->toolTip(), tip);
    // The caption above the bit says the same.
    QCOMPARE(panel_->lblFlagName(7 - bit)->text(), caption);
    QCOMPARE(panel_->lblFlagName(7 - bit)->toolTip(), tip);
}

// Two redraws with different values. The second compares against the first and shows each old
// value in the box's own hex format. Flags going from kFlagZ to kFlagCY shows "Was 40". C, which
// did not change, gets no tooltip.
void RegisterPanelTest::changedBoxesAndBitsShowTheOldValue() {
    m_.Reg[kRegB] = 0x12;
    m_.Flags = kFlagZ;
    m_.SP = 0x2000;
    panel_->ShowRegisters();
    m_.Reg[kRegB] = 0x13;
    m_.Flags = kFlagCY;
    m_.SP = 0x1FFE;
    panel_->ShowRegisters();
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxB)->toolTip(), QStringLiteral("Was 12"));
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxSP)->toolTip(), QStringLiteral("Was 2000"));
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxFlags)->toolTip(), QStringLiteral("Was 40"));
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxC)->toolTip(), QString());
    // A flipped bit keeps its meaning and adds a line with its old state. The unchanged bit 7
    // keeps only its meaning.
    QCOMPARE(panel_->lblFlag(6)->toolTip(),
             QStringLiteral("Z: zero, set when the result is 0\nWas 1"));
    QCOMPARE(panel_->lblFlag(0)->toolTip(),
             QStringLiteral("CY: carry, a carry out of bit 7 or a borrow into it\nWas 0"));
    QCOMPARE(panel_->lblFlag(7)->toolTip(), QStringLiteral("S: sign, bit 7 of the result"));
    // The flipped bits are drawn in the changed colour, as the changed boxes are.
    const QColor changed = ChangedRegisterText(panel_->palette());
    auto bitColour = [this](int bit) {
        return panel_->lblFlag(bit)->palette().color(QPalette::WindowText);
    };
    // Only bits 6 and 0 changed between the redraws, so exactly those two carry the changed
    // colour.
    for (int bit = 0; bit < 8; ++bit) QCOMPARE(bitColour(bit) == changed, bit == 6 || bit == 0);
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxB)->palette().color(QPalette::Text), changed);
    // Toggling a bit by hand is no change to point out.
    QTest::mouseClick(panel_->lblFlag(0), Qt::LeftButton);
    QVERIFY(bitColour(0) != changed);
    QCOMPARE(bitColour(6), changed);
    // The next redraw with nothing changed takes the marks away.
    panel_->ShowRegisters();
    panel_->ShowRegisters();
    QCOMPARE(panel_->txtReg(RegisterPanel::kBoxB)->toolTip(), QString());
    QCOMPARE(panel_->lblFlag(6)->toolTip(), QStringLiteral("Z: zero, set when the result is 0"));
    QVERIFY(bitColour(6) != changed);
}

void RegisterPanelTest::accessibleNames_data() {
    // A register box by its index, or a flag bit (box -1) by its bit number.
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("name");
    // Each register box constant paired with the name a screen reader should announce. The name
    // also labels the data row.
    const struct {
        int box;
        const char* name;
    } kBoxes[] = {{RegisterPanel::kBoxA, "Register A"},   {RegisterPanel::kBoxFlags, "Flags"},
                  {RegisterPanel::kBoxB, "Register B"},   {RegisterPanel::kBoxC, "Register C"},
                  {RegisterPanel::kBoxD, "Register D"},   {RegisterPanel::kBoxE, "Register E"},
                  {RegisterPanel::kBoxH, "Register H"},   {RegisterPanel::kBoxL, "Register L"},
                  {RegisterPanel::kBoxSP, "Register SP"}, {RegisterPanel::kBoxPC, "Register PC"}};
    for (const auto& box : kBoxes)
        QTest::newRow(box.name) << box.box << -1 << QString::fromLatin1(box.name);
    // Indexed by bit number, from CY at bit 0 up to S at bit 7. The unused bits 1, 3 and 5 read
    // "Flag bit n".
    const char* const kBits[8] = {"Flag CY", "Flag bit 1", "Flag P", "Flag bit 3",
                                  "Flag AC", "Flag bit 5", "Flag Z", "Flag S"};
    for (int bit = 0; bit < 8; ++bit)
        QTest::newRow(kBits[bit]) << -1 << bit << QString::fromLatin1(kBits[bit]);
}

void RegisterPanelTest::accessibleNames() {
    QFETCH(int, box);
    QFETCH(int, bit);
    QFETCH(QString, name);
    // A box of -1 selects the flag label instead. The cast gives both branches of the conditional
    // the same QWidget pointer type.
    const QWidget* control =
        box >= 0 ? static_cast<QWidget*>(panel_->txtReg(box)) : panel_->lblFlag(bit);
    QCOMPARE(control->accessibleName(), name);
}

QTEST_MAIN(RegisterPanelTest)
#include "register_panel_test.moc"
