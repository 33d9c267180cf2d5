#include "views/register_panel.h"
#include "views/select_all_on_focus.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "model/hex_text.h"
#include "model/machine_state.h"
#include "model/text_helpers.h"
#include "views/palette_colours.h"

namespace corvane {

namespace {

// The last n characters of text (all of it when shorter).
std::string LastChars(const std::string& text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

// The names a screen reader gives the register boxes and the flag bits.
QString BoxName(int index) {
    switch (index) {
    case RegisterPanel::kBoxFlags: return QStringLiteral("Flags");
    case RegisterPanel::kBoxDummy: return QStringLiteral("Unused register slot");
    case RegisterPanel::kBoxSP: return QStringLiteral("Register SP");
    case RegisterPanel::kBoxPC: return QStringLiteral("Register PC");
    case RegisterPanel::kBoxA: return QStringLiteral("Register A");
    default: return QStringLiteral("Register %1").arg(QLatin1Char("?BCDEHL"[index]));
    }
}

QString FlagName(int bit) {
    switch (bit) {
    case 7: return QStringLiteral("Flag S");
    case 6: return QStringLiteral("Flag Z");
    case 4: return QStringLiteral("Flag AC");
    case 2: return QStringLiteral("Flag P");
    case 0: return QStringLiteral("Flag CY");
    default: return QStringLiteral("Flag bit %1").arg(bit);
    }
}

} // namespace

RegisterPanel::RegisterPanel(MachineState& machine, QWidget* parent)
    : QGroupBox(parent), m(machine) {
    setObjectName(QStringLiteral("frmRegs"));
    setTitle(QStringLiteral("CPU Registers"));

    for (int i = 0; i < kBoxCount; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtReg%1").arg(i));
        box->setAccessibleName(BoxName(i));
        box->installEventFilter(this);
        SelectAllOnFocus(box);
        m_boxes[static_cast<std::size_t>(i)] = box;
        if (i == kBoxDummy) {
            // The M slot holds no register: its box exists only to keep the indexes aligned.
            box->setText(QStringLiteral("Dummy"));
            box->hide();
            continue;
        }
        const bool wide = i == kBoxSP || i == kBoxPC;
        box->setMaxLength(wide ? 4 : 2);
        box->setText(wide ? QStringLiteral("DDDD") : QStringLiteral("00"));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(wide ? QStringLiteral("DDDD")
                                                                     : QStringLiteral("DD")) +
                           12);
    }
    for (int i = 0; i < kBoxCount; ++i) {
        connect(m_boxes[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this,
                [this, i] { CommitBox(i); });
    }
    static const char* const kFlagNames[8] = {"S", "Z", "-", "AC", "-", "P", "-", "CY"};
    for (int i = 0; i < 8; ++i) {
        // Captions run left to right from bit 7 down to bit 0.
        auto* name = new QLabel(QString::fromLatin1(kFlagNames[i]), this);
        name->setObjectName(QStringLiteral("lblFlagName%1").arg(i));
        name->setAlignment(Qt::AlignCenter);
        m_flagNames[static_cast<std::size_t>(i)] = name;
        auto* bit = new QLabel(QStringLiteral("0"), this);
        bit->setObjectName(QStringLiteral("lblFlag%1").arg(i));
        bit->setAccessibleName(FlagName(i));
        bit->setAccessibleDescription(QStringLiteral("Clear"));
        bit->setAlignment(Qt::AlignCenter);
        bit->setFrameShape(QFrame::Panel);
        bit->setFrameShadow(QFrame::Sunken);
        bit->setCursor(Qt::PointingHandCursor);
        // Bit 7 - i stands under caption i.
        name->setToolTip(FlagMeaning(7 - i));
        bit->setToolTip(FlagMeaning(i));
        // Tab reaches the bits too; Space toggles the one that has the focus.
        bit->setFocusPolicy(Qt::TabFocus);
        bit->installEventFilter(this);
        m_flags[static_cast<std::size_t>(i)] = bit;
    }
    BuildLayout();
}

void RegisterPanel::BuildLayout() {
    auto box = [this](int index, Qt::Alignment alignment) {
        QLineEdit* edit = m_boxes[static_cast<std::size_t>(index)];
        edit->setAlignment(alignment);
        return edit;
    };
    auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };

    // Each pair reads as one 16-bit word: the left box leans right, the right box left.
    auto* registers = new QGridLayout;
    registers->setHorizontalSpacing(2);
    const struct {
        const char* left;
        int leftBox;
        int rightBox;
        const char* right;
    } kPairs[] = {{"A", kBoxA, kBoxFlags, "Flags"},
                  {"B", kBoxB, kBoxC, "C"},
                  {"D", kBoxD, kBoxE, "E"},
                  {"H", kBoxH, kBoxL, "L"}};
    int row = 0;
    for (const auto& pair : kPairs) {
        QLabel* left = label(pair.left);
        left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        registers->addWidget(left, row, 0);
        auto* word = new QHBoxLayout;
        word->setSpacing(0);
        word->addWidget(box(pair.leftBox, Qt::AlignRight));
        word->addWidget(box(pair.rightBox, Qt::AlignLeft));
        registers->addLayout(word, row, 1);
        registers->addWidget(label(pair.right), row, 2);
        ++row;
    }
    // SP and PC stand to the right of the H/L row, their names above them.
    registers->setColumnMinimumWidth(3, 12);
    registers->addWidget(label("SP"), 2, 4, Qt::AlignBottom);
    registers->addWidget(label("PC"), 2, 5, Qt::AlignBottom);
    registers->addWidget(box(kBoxSP, Qt::AlignLeft), 3, 4);
    registers->addWidget(box(kBoxPC, Qt::AlignLeft), 3, 5);
    registers->setColumnStretch(6, 1);

    auto* flags = new QGridLayout;
    flags->setHorizontalSpacing(2);
    for (int i = 0; i < 8; ++i) {
        flags->addWidget(m_flagNames[static_cast<std::size_t>(i)], 0, i);
        // lblFlag(i) shows bit i, so the row runs from lblFlag(7) to lblFlag(0).
        QLabel* bit = m_flags[static_cast<std::size_t>(7 - i)];
        bit->setMinimumWidth(bit->fontMetrics().horizontalAdvance(QStringLiteral("AC")) + 6);
        flags->addWidget(bit, 1, i);
    }
    flags->addWidget(label("Click to toggle flag bits"), 1, 8);
    flags->setColumnStretch(9, 1);

    // Tab runs in screen order, left to right and top to bottom, not in the order of the box
    // indexes (Flags is box 0 but stands right of A).
    const int kScreenOrder[] = {kBoxA, kBoxFlags, kBoxB, kBoxC,  kBoxD,
                                kBoxE, kBoxH,     kBoxL, kBoxSP, kBoxPC};
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous != nullptr) setTabOrder(previous, next);
        previous = next;
    };
    for (const int index : kScreenOrder) chain(m_boxes[static_cast<std::size_t>(index)]);
    for (int i = 7; i >= 0; --i) chain(m_flags[static_cast<std::size_t>(i)]);

    auto* panel = new QVBoxLayout(this);
    panel->addLayout(registers);
    panel->addSpacing(4);
    panel->addLayout(flags);
    panel->addStretch(1);
}

QLineEdit* RegisterPanel::txtReg(int index) const {
    return index >= 0 && index < kBoxCount ? m_boxes[static_cast<std::size_t>(index)] : nullptr;
}
QLabel* RegisterPanel::lblFlag(int index) const {
    return index >= 0 && index < 8 ? m_flags[static_cast<std::size_t>(index)] : nullptr;
}
QLabel* RegisterPanel::lblFlagName(int index) const {
    return index >= 0 && index < 8 ? m_flagNames[static_cast<std::size_t>(index)] : nullptr;
}

std::uint32_t RegisterPanel::fieldValue(int index) const {
    if (index == kBoxFlags) return m.Flags;
    if (index == kBoxSP) return m.SP;
    if (index == kBoxPC) return m.PC;
    return m.Reg[static_cast<std::size_t>(index)];
}

void RegisterPanel::ShowRegisters(bool markChanges) {
    for (int i = 0; i < kBoxCount; ++i) {
        const std::uint32_t value = fieldValue(i);
        const bool wide = i == kBoxSP || i == kBoxPC;
        const QString text = QString::fromStdString(HexPad(value, wide ? 4 : 2));
        QLineEdit* box = m_boxes[static_cast<std::size_t>(i)];
        // A box is rewritten only when its text differs: writing the same canonical text would
        // only store back the value it came from.
        if (box->text() != text) box->setText(text);
        if (markChanges) {
            const std::uint32_t old = m_shown[static_cast<std::size_t>(i)];
            const bool changed = m_shownOnce && old != value;
            MarkChanged(i, changed);
            // The value before the change, for a look at what the last step did.
            box->setToolTip(changed ? QStringLiteral("Was %1").arg(
                                          QString::fromStdString(HexPad(old, wide ? 4 : 2)))
                                    : QString());
            if (i == kBoxFlags) {
                for (int bit = 0; bit < 8; ++bit) {
                    const bool flipped = changed && ((old ^ value) >> bit & 1);
                    QString tip = FlagMeaning(bit);
                    if (flipped) tip += QStringLiteral("\nWas %1").arg((old >> bit) & 1);
                    m_flags[static_cast<std::size_t>(bit)]->setToolTip(tip);
                    MarkFlagChanged(bit, flipped);
                }
            }
            m_shown[static_cast<std::size_t>(i)] = value;
        }
    }
    if (markChanges) m_shownOnce = true;
    ShowFlags();
}

QString RegisterPanel::FlagMeaning(int bit) {
    switch (bit) {
    case 7: return QStringLiteral("S: sign, bit 7 of the result");
    case 6: return QStringLiteral("Z: zero, set when the result is 0");
    case 4: return QStringLiteral("AC: auxiliary carry, a carry out of bit 3 (DAA reads it)");
    case 2: return QStringLiteral("P: parity, set when the result has an even number of 1 bits");
    case 0: return QStringLiteral("CY: carry, a carry out of bit 7 or a borrow into it");
    default: return QStringLiteral("Bit %1: no flag").arg(bit);
    }
}

void RegisterPanel::ShowFlags() {
    for (int i = 0; i < 8; ++i) {
        const QString bit = (m.Flags >> i) & 1 ? QStringLiteral("1") : QStringLiteral("0");
        QLabel* label = m_flags[static_cast<std::size_t>(i)];
        if (label->text() != bit) label->setText(bit);
        // The name is fixed ("Flag Z"), so a screen reader hears the value from here.
        const QString state = (m.Flags >> i) & 1 ? QStringLiteral("Set") : QStringLiteral("Clear");
        if (label->accessibleDescription() != state) label->setAccessibleDescription(state);
    }
}

void RegisterPanel::MarkChanged(int index, bool changed) {
    QLineEdit* box = m_boxes[static_cast<std::size_t>(index)];
    if (m_marked[static_cast<std::size_t>(index)] == changed) return;
    m_marked[static_cast<std::size_t>(index)] = changed;
    PaintChanged(box, QPalette::Text, changed);
}

void RegisterPanel::MarkFlagChanged(int bit, bool changed) {
    QLabel* label = m_flags[static_cast<std::size_t>(bit)];
    if (m_flagMarked[static_cast<std::size_t>(bit)] == changed) return;
    m_flagMarked[static_cast<std::size_t>(bit)] = changed;
    // The same red as a changed register box; a focused bit keeps its highlight colours.
    PaintChanged(label, QPalette::WindowText, changed);
}

void RegisterPanel::PaintChanged(QWidget* widget, QPalette::ColorRole role, bool changed) {
    widget->setProperty("changed", changed);
    QPalette palette = widget->palette();
    palette.setColor(role,
                     changed ? ChangedRegisterText(this->palette()) : this->palette().color(role));
    widget->setPalette(palette);
}

void RegisterPanel::CommitBox(int index) {
    QLineEdit* box = m_boxes[static_cast<std::size_t>(index)];
    const std::string text = box->text().toStdString();
    const std::uint32_t value = LeadingHexValue(text);
    // Valid exactly when the text is up to n hexadecimal digits and nothing else.
    const auto n = static_cast<std::size_t>(box->maxLength());
    if (LastChars("0000" + HexPad(value, 8), n) != LastChars("0000" + UpperCase(text), n)) return;

    // A hand edit is no instruction's doing: the undo log cannot go back across it. A redraw
    // writes the value the box already holds and leaves the log alone.
    const bool edited =
        fieldValue(index) != (index == kBoxSP || index == kBoxPC ? value & 0xFFFF : value & 0xFF);
    if (edited) m.History.Clear();
    if (index == kBoxFlags) {
        m.Flags = static_cast<std::uint8_t>(value);
        ShowFlags();
    } else if (index == kBoxSP) {
        m.SP = static_cast<std::uint16_t>(value);
    } else if (index == kBoxPC) {
        m.PC = static_cast<std::uint16_t>(value);
    } else {
        m.Reg[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
    }
    if (box->hasFocus()) {
        // The user's own edit is not a change to point out at the next redraw.
        m_shown[static_cast<std::size_t>(index)] = fieldValue(index);
        MarkChanged(index, false);
    }
    if (edited) emit registersEdited();
}

void RegisterPanel::CanonicalizeBox(int index) {
    QLineEdit* box = m_boxes[static_cast<std::size_t>(index)];
    const auto n = static_cast<std::size_t>(box->maxLength());
    const std::uint32_t value = LeadingHexValue(box->text().toStdString());
    box->setText(QString::fromStdString(LastChars("0000" + HexPad(value, 8), n)));
}

void RegisterPanel::ToggleFlag(int bit) {
    m.Flags = static_cast<std::uint8_t>(m.Flags ^ (1u << bit));
    ShowFlags();
    m.History.Clear();
    m_boxes[kBoxFlags]->setText(QString::fromStdString(HexPad(m.Flags, 2)));
    // The user's own toggle is not a change to point out.
    MarkFlagChanged(bit, false);
    emit registersEdited();
}

bool RegisterPanel::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 8; ++i) {
        QLabel* bit = m_flags[static_cast<std::size_t>(i)];
        if (watched != bit) continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            ToggleFlag(i);
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) break;
            ToggleFlag(i);
            return true;
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // A label draws no focus frame of its own: the focused bit is shown highlighted.
            const bool focused = event->type() == QEvent::FocusIn;
            bit->setAutoFillBackground(focused);
            bit->setBackgroundRole(focused ? QPalette::Highlight : QPalette::Window);
            bit->setForegroundRole(focused ? QPalette::HighlightedText : QPalette::WindowText);
            break;
        }
        default: break;
        }
        return QGroupBox::eventFilter(watched, event);
    }
    for (int i = 0; i < kBoxCount; ++i) {
        QLineEdit* box = m_boxes[static_cast<std::size_t>(i)];
        if (watched != box) continue;
        switch (event->type()) {
        case QEvent::FocusOut:
            if (i != kBoxDummy) CanonicalizeBox(i);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit enterPressed();
                return true;
            }
            break;
        }
        default: break;
        }
        break;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace corvane
