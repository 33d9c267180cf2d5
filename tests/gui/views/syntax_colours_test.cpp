// The editor's syntax colours and its error mark: which part of a line gets which format, and
// how long the mark of a rejected line lasts.
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtTest>

#include "model/instruction_set.h"
#include "views/code_editor.h"
#include "views/palette_colours.h"
#include "views/syntax_highlighter.h"

using namespace corvane;

// Lets SyntaxRole be a QTest data column; addColumn<SyntaxRole> and QFETCH in the formats test
// need the type registered with Qt's meta-type system.
Q_DECLARE_METATYPE(corvane::SyntaxRole)

namespace {

// A few mnemonics are enough to tell known from unknown.
InstructionSet SmallTable() {
    InstructionSet table;
    table.OpcodesByMnemonic = {{"JMP", {0xC3}}, {"MOV", {0x7E}}, {"MVI", {0x06}}, {"PUSH", {0xF5}}};
    return table;
}

// The format the highlighter gave the characters from `start` on, when one range covers
// exactly `length` of them.
std::optional<QTextCharFormat> FormatOf(const QTextBlock& block, int start, int length) {
    // Only a range that starts at `start` and has exactly `length` characters counts. A token
    // split into two ranges or merged with a neighbour gives nullopt, and the first matching range
    // wins.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.start == start && range.length == length) return range.format;
    return std::nullopt;
}

const char* const kProgram = "START: MVI B,0AH\n"
                             "LOOP:  MOV A,M ; next byte\n"
                             "       JMP LOOP\n"
                             ";ORG 2000H\n"
                             "       FOO A\n"
                             "       push psw\n";

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The moc include at the end is needed because this Q_OBJECT class lives in
// a .cpp file.
class SyntaxColoursTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void unknownMnemonicIsUnderlined();
    void coloursFollowThePalette();
    void lockingLeavesTheTextUnchanged();
    void recolouringIsNoEdit();
    void errorMarkTooltip();
    void errorMarkEdits_data();
    void errorMarkEdits();
    void errorMarkCleared();
};

void SyntaxColoursTest::formats_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<SyntaxRole>("role");
    QTest::newRow("label definition") << 0 << 0 << 5 << SyntaxRole::LabelDefinition;
    QTest::newRow("mnemonic") << 0 << 7 << 3 << SyntaxRole::Mnemonic;
    QTest::newRow("register operand") << 0 << 11 << 1 << SyntaxRole::Register;
    QTest::newRow("number") << 0 << 13 << 3 << SyntaxRole::Number;
    QTest::newRow("memory operand M") << 1 << 13 << 1 << SyntaxRole::Register;
    QTest::newRow("comment") << 1 << 15 << 11 << SyntaxRole::Comment;
    QTest::newRow("label reference") << 2 << 11 << 4 << SyntaxRole::LabelReference;
    QTest::newRow("origin directive") << 3 << 0 << 10 << SyntaxRole::Directive;
    QTest::newRow("lower-case mnemonic") << 5 << 7 << 4 << SyntaxRole::Mnemonic;
    QTest::newRow("lower-case pair name") << 5 << 12 << 3 << SyntaxRole::Register;
}

void SyntaxColoursTest::formats() {
    QFETCH(int, line);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(SyntaxRole, role);
    const InstructionSet table = SmallTable();
    CodeEditor editor;
    // The table goes in before the text, so the highlighting done when setPlainText fills the
    // document already knows which mnemonics exist.
    editor.setInstructionSet(&table);
    editor.setPlainText(QString::fromLatin1(kProgram));
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    const std::optional<QTextCharFormat> format = FormatOf(block, start, length);
    QVERIFY2(format.has_value(), qPrintable(block.text().mid(start, length)));
    // The whole format is compared, so any extra attribute on the range would fail; the next line
    // also checks that a known token carries no error underline.
    QCOMPARE(*format, editor.highlighter()->formatFor(role));
    QCOMPARE(format->underlineStyle(), QTextCharFormat::NoUnderline);
    // The user's text stays exactly as typed.
    QCOMPARE(editor.toPlainText(), QString::fromLatin1(kProgram));
}

void SyntaxColoursTest::unknownMnemonicIsUnderlined() {
    const InstructionSet table = SmallTable();
    CodeEditor editor;
    editor.setPlainText(QString::fromLatin1(kProgram));
    const QTextBlock block = editor.document()->findBlockByNumber(4);
    // Without a table, every mnemonic is taken as known.
    QCOMPARE(FormatOf(block, 7, 3)->underlineStyle(), QTextCharFormat::NoUnderline);
    // Setting the table after the text has to colour the existing lines again without an edit.
    // block stays usable because its text is unchanged, and FormatOf reads the layout's ranges
    // afresh.
    editor.setInstructionSet(&table);
    const std::optional<QTextCharFormat> format = FormatOf(block, 7, 3);
    QVERIFY(format.has_value());
    QCOMPARE(format->underlineStyle(), QTextCharFormat::WaveUnderline);
    // The wave underline takes its colour from the palette through the Rejected role, the same
    // colour the contrast check holds to the 4.5 ratio.
    QCOMPARE(format->underlineColor(),
             SyntaxColour(QApplication::palette(&editor), SyntaxRole::Rejected));
    // A known mnemonic on the next line is not marked.
    QCOMPARE(FormatOf(block.next(), 7, 4)->underlineStyle(), QTextCharFormat::NoUnderline);
}

// Two parts: the colour function alone must keep every role readable on a dark and a light base,
// then a live editor must follow the application palette when it changes.
void SyntaxColoursTest::coloursFollowThePalette() {
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QPalette light;
    light.setColor(QPalette::Base, QColor(250, 250, 250));
    light.setColor(QPalette::Text, Qt::black);
    // Every part stays readable on both kinds of text area (the WCAG threshold for normal text).
    for (const QPalette& palette : {dark, light}) {
        for (SyntaxRole role : {SyntaxRole::Mnemonic, SyntaxRole::Register, SyntaxRole::Number,
                                SyntaxRole::LabelDefinition, SyntaxRole::LabelReference,
                                SyntaxRole::Directive, SyntaxRole::Comment, SyntaxRole::Rejected}) {
            const double contrast =
                ContrastRatio(SyntaxColour(palette, role), palette.color(QPalette::Base));
            QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        }
    }

    // The application palette is restored at the end, so tests that run later in the same process
    // see the original colours.
    const QPalette original = QApplication::palette();
    CodeEditor editor;
    editor.setPlainText(QString::fromLatin1(kProgram));
    QApplication::setPalette(dark);
    // Processing events lets the editor handle the palette change and recolour before the formats
    // are read.
    QCoreApplication::processEvents();
    const QTextBlock block = editor.document()->findBlock(0);
    QCOMPARE(FormatOf(block, 7, 3)->foreground().color(), SyntaxColour(dark, SyntaxRole::Mnemonic));
    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    QCOMPARE(FormatOf(block, 7, 3)->foreground().color(),
             SyntaxColour(light, SyntaxRole::Mnemonic));
    QApplication::setPalette(original);
}

void SyntaxColoursTest::lockingLeavesTheTextUnchanged() {
    // Locking changes the editor's palette but no syntax colour: the text must not be reported
    // as changed, or a suspended program would be taken as edited.
    CodeEditor editor;
    editor.setPlainText(QString::fromLatin1(kProgram));
    // The spy counts QPlainTextEdit's own textChanged across a lock and an unlock, so any change
    // that locking made to the document would show.
    QSignalSpy changes(&editor, &QPlainTextEdit::textChanged);
    editor.setLocked(true);
    editor.setLocked(false);
    QCOMPARE(changes.count(), 0);
}

void SyntaxColoursTest::recolouringIsNoEdit() {
    // A palette switch or a new instruction table colours the text again; a program suspended
    // meanwhile must not be taken as edited. Typing still is an edit.
    CodeEditor editor;
    editor.setPlainText(QString::fromLatin1(kProgram));
    // This spy listens to the editor's own textEdited signal, which must stay quiet for
    // recolouring yet fire for typing.
    QSignalSpy edits(&editor, &CodeEditor::textEdited);
    const QPalette original = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    // A null table is accepted and colours the text as with no table, where every mnemonic counts
    // as known.
    editor.setInstructionSet(nullptr);
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    QCOMPARE(edits.count(), 0);
    QTest::keyClicks(&editor, "X");
    // More than zero is asked rather than exactly one, so the check does not depend on how many
    // signals one key press gives.
    QVERIFY(edits.count() > 0);
}

void SyntaxColoursTest::errorMarkTooltip() {
    CodeEditor editor;
    editor.resize(400, 300);
    editor.setPlainText(QString::fromLatin1(kProgram));
    // The editor is shown and waited on because cursorRect and the tooltip lookup work in viewport
    // coordinates, which need an exposed, laid-out widget.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.errorLine(), -1);
    editor.MarkErrorLine(4, QStringLiteral("Unknown instruction"));
    QCOMPARE(editor.errorLine(), 4);
    QCOMPARE(editor.errorMessage(), QStringLiteral("Unknown instruction"));
    const QTextBlock marked = editor.document()->findBlockByNumber(4);
    const QRect area = editor.cursorRect(QTextCursor(marked));
    QCOMPARE(editor.toolTipAtViewportY(area.center().y()), QStringLiteral("Unknown instruction"));
    QCOMPARE(editor.toolTipAtViewportY(area.top() - 4), QString());
    // The underline is an extra selection over the whole marked line.
    bool underlined = false;
    // Every extra selection is scanned and only the wave-underlined one checked, so the test does
    // not assume the mark is the only selection.
    for (const QTextEdit::ExtraSelection& selection : editor.extraSelections())
        if (selection.format.underlineStyle() == QTextCharFormat::WaveUnderline) {
            underlined = true;
            QCOMPARE(selection.cursor.selectedText(), marked.text());
            QCOMPARE(selection.format.toolTip(), QStringLiteral("Unknown instruction"));
        }
    QVERIFY(underlined);
    editor.ClearErrorMark();
    QCOMPARE(editor.errorLine(), -1);
    QCOMPARE(editor.toolTipAtViewportY(area.center().y()), QString());
    // Selections may remain after clearing, but none may carry the wave underline.
    for (const QTextEdit::ExtraSelection& selection : editor.extraSelections())
        QCOMPARE(selection.format.underlineStyle(), QTextCharFormat::NoUnderline);
}

// Each row puts the cursor at line and column, selects `removed` characters to the right and types
// `typed` over them.
void SyntaxColoursTest::errorMarkEdits_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("removed");
    // The marked line after the edit, -1 when the mark is gone.
    QTest::addColumn<int>("expected");
    QTest::newRow("typing on the marked line") << 4 << 9 << "X" << 0 << -1;
    QTest::newRow("deleting on the marked line") << 4 << 7 << "" << 1 << -1;
    QTest::newRow("typing on the line before") << 3 << 2 << "X" << 0 << 4;
    QTest::newRow("typing on the line after") << 5 << 0 << " " << 0 << 4;
    QTest::newRow("a new line above") << 0 << 0 << "\n" << 0 << 5;
    QTest::newRow("joining the line before") << 3 << 10 << "" << 1 << -1;
}

void SyntaxColoursTest::errorMarkEdits() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, removed);
    QFETCH(int, expected);
    CodeEditor editor;
    editor.setPlainText(QString::fromLatin1(kProgram));
    editor.MarkErrorLine(4, QStringLiteral("Unknown instruction"));
    QTextCursor cursor(editor.document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, removed);
    // insertText replaces the selection, so an empty `typed` with `removed` 1 is a plain delete;
    // the edit goes through a cursor on the document, not through key events.
    cursor.insertText(typed);
    QCOMPARE(editor.errorLine(), expected);
    QCOMPARE(editor.errorMessage().isEmpty(), expected == -1);
}

void SyntaxColoursTest::errorMarkCleared() {
    CodeEditor editor;
    editor.setPlainText(QString::fromLatin1(kProgram));
    // A line past the end marks nothing.
    editor.MarkErrorLine(40, QStringLiteral("Unknown instruction"));
    QCOMPARE(editor.errorLine(), -1);
    // A second mark replaces the first: the editor holds a single mark and its message.
    editor.MarkErrorLine(2, QStringLiteral("First"));
    editor.MarkErrorLine(4, QStringLiteral("Second"));
    QCOMPARE(editor.errorLine(), 4);
    QCOMPARE(editor.errorMessage(), QStringLiteral("Second"));
    // Deleting the whole text takes the mark along.
    editor.selectAll();
    // textCursor() carries the selection made by selectAll, and removing its selected text edits
    // the document.
    editor.textCursor().removeSelectedText();
    QCOMPARE(editor.errorLine(), -1);
}

// QTEST_MAIN builds the QApplication that the widgets and the palette calls need, then runs every
// slot.
QTEST_MAIN(SyntaxColoursTest)
#include "syntax_colours_test.moc"
