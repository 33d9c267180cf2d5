// The CR LF adapter and the editor operations built on it.
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include "views/code_editor.h"
#include "views/editor_text.h"

using namespace corvane;

class EditorTextTest : public QObject {
    Q_OBJECT
private slots:
    void textConversion_data();
    void textConversion();
    void positions_data();
    void positions();
    void positionInsideLineBreak();
    void selectionsMatchCrlfSubstrings();
    void appendLineBreakChangesNothingElse();
    void insertAfterSelectionKeepsTheSelectedText();
    void selectedLineLeavesItsLineBreakOut();
    void lockedEditorRefusesEditsButNotNavigation();
};

void EditorTextTest::textConversion_data() {
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QByteArray>("crlf");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("two lines") << QStringLiteral("MVI A,1\nHLT") << QByteArray("MVI A,1\r\nHLT");
    QTest::newRow("empty lines") << QStringLiteral("\n\nX\n") << QByteArray("\r\n\r\nX\r\n");
    QTest::newRow("latin-1") << QStringLiteral("caf\u00e9") << QByteArray("caf\xe9");
    QTest::newRow("tab kept") << QStringLiteral("\tNOP") << QByteArray("\tNOP");
}

void EditorTextTest::textConversion() {
    QFETCH(QString, qt);
    QFETCH(QByteArray, crlf);
    QCOMPARE(QByteArray::fromStdString(ToCrlfText(qt)), crlf);
    QCOMPARE(FromCrlfText(crlf.toStdString()), qt);
    // A paragraph separator (what a selection reports for a line break) is a line break too,
    // and a character beyond Latin-1 still takes exactly one byte.
    QCOMPARE(ToCrlfText(QStringLiteral("a\u2029b\u20ac")), std::string("a\r\nb?"));
    QCOMPARE(FromCrlfText("a\rb\nc"), QStringLiteral("a\nb\nc"));
    // Files may mix their line ends; each one becomes one line break, and nothing else changes.
    QCOMPARE(UnifyLineBreaks(QString::fromUtf8("a\r\nb\rc\nd\r\r\n\u0394\r")),
             QString::fromUtf8("a\nb\nc\nd\n\n\u0394\n"));
}

void EditorTextTest::positions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("qtPosition");
    QTest::addColumn<int>("crlfPosition");
    const QString two = QStringLiteral("ab\ncd");
    QTest::newRow("start") << two << 0 << 0;
    QTest::newRow("end of first line") << two << 2 << 2;
    QTest::newRow("start of second line") << two << 3 << 4;
    QTest::newRow("end of text") << two << 5 << 6;
    const QString blank = QStringLiteral("\n\n\nx");
    QTest::newRow("empty line 2") << blank << 1 << 2;
    QTest::newRow("empty line 3") << blank << 2 << 4;
    QTest::newRow("after empty lines") << blank << 4 << 7;
    const QString wide = QStringLiteral("\u20ac\u00e9\n\u4e2dx\n");
    QTest::newRow("non-ascii line 2") << wide << 4 << 5;
    QTest::newRow("non-ascii trailing break") << wide << 6 << 8;
}

void EditorTextTest::positions() {
    QFETCH(QString, text);
    QFETCH(int, qtPosition);
    QFETCH(int, crlfPosition);
    QTextDocument doc(text);
    QCOMPARE(ToCrlfPosition(doc, qtPosition), crlfPosition);
    QCOMPARE(FromCrlfPosition(doc, crlfPosition), qtPosition);
    // The position found in the CR LF text points at the same character.
    const std::string crlf = ToCrlfText(doc.toPlainText());
    if (qtPosition < text.size() && text[qtPosition] != u'\n') {
        QCOMPARE(crlf[static_cast<std::size_t>(crlfPosition)],
                 ToCrlfText(text.mid(qtPosition, 1))[0]);
    }
}

void EditorTextTest::positionInsideLineBreak() {
    QTextDocument doc(QStringLiteral("ab\ncd"));
    // CR LF position 3 is the LF of the first line: it maps to that line's end.
    QCOMPARE(FromCrlfPosition(doc, 3), 2);
    QCOMPARE(FromCrlfPosition(doc, 99), 5);
    QCOMPARE(FromCrlfPosition(doc, -4), 0);
    QCOMPARE(ToCrlfPosition(doc, 99), 6);
}

void EditorTextTest::selectionsMatchCrlfSubstrings() {
    CodeEditor editor;
    const std::string text = "START: MVI A,05H\r\n\r\n;#\r\n\tADD B ; caf\xe9\r\nHLT\r\n";
    editor.setPlainText(FromCrlfText(text));
    QCOMPARE(editor.crlfText(), text);
    // Whole lines as step mode selects them (text plus CR LF), ranges across several lines,
    // empty ranges and ranges running to the end. A line break that ends a range is left out.
    const std::pair<int, int> ranges[] = {{0, 18},  {18, 2},  {20, 4},
                                          {24, 17}, {7, 20},  {41, 5},
                                          {3, 0},   {16, 12}, {0, static_cast<int>(text.size())}};
    for (const auto& [start, length] : ranges) {
        editor.SelectCrlfRange(start, length);
        std::string expected =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
        if (expected.ends_with("\r\n")) expected.resize(expected.size() - 2);
        QCOMPARE(ToCrlfText(editor.textCursor().selectedText()), expected);
        QCOMPARE(ToCrlfPosition(*editor.document(), editor.textCursor().selectionStart()), start);
    }
}

void EditorTextTest::appendLineBreakChangesNothingElse() {
    CodeEditor editor;
    // Characters beyond Latin-1, as students paste them into comments, must survive.
    const QString text = QString::fromUtf8("MVI A,1 ; \u0394 \u2192 \u2019 \u0436 \U0001F600\nHLT");
    editor.setPlainText(text);
    editor.SelectCrlfRange(2, 3);
    editor.AppendLineBreak();
    QCOMPARE(editor.toPlainText(), text + '\n');
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("I A"));
    editor.undo();
    QCOMPARE(editor.toPlainText(), text);

    // A caret at the very end stays before the new line break.
    editor.moveCursor(QTextCursor::End);
    editor.AppendLineBreak();
    QCOMPARE(editor.textCursor().position(), text.size());
}

void EditorTextTest::insertAfterSelectionKeepsTheSelectedText() {
    CodeEditor editor;
    const QString text = QString::fromUtf8("MVI A,1 ; \u0394\nHLT\n");
    editor.setPlainText(text);
    editor.SelectCrlfRange(0, 12); // the first line, with its comment
    editor.InsertAfterSelection(QStringLiteral("\n;BREAK\n"));
    QCOMPARE(editor.toPlainText(), QString::fromUtf8("MVI A,1 ; \u0394\n;BREAK\n\nHLT\n"));
    QVERIFY(!editor.textCursor().hasSelection());
    QCOMPARE(editor.textCursor().position(), 19);

    editor.SelectCrlfRange(4, 9);
    editor.ClearSelectionKeepCaret();
    QVERIFY(!editor.textCursor().hasSelection());
    QCOMPARE(ToCrlfPosition(*editor.document(), editor.textCursor().position()), 4);
}

void EditorTextTest::selectedLineLeavesItsLineBreakOut() {
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("MVI A,10\nJMP NOWHERE\n"));
    editor.SelectCrlfRange(0, 10); // the line with its CR LF, as the assembler reports it
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("MVI A,10"));
    QTest::keyClicks(&editor, "MVI A,11");
    QCOMPARE(editor.toPlainText(), QStringLiteral("MVI A,11\nJMP NOWHERE\n"));
}

void EditorTextTest::lockedEditorRefusesEditsButNotNavigation() {
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("NOP\nHLT\n"));
    const QColor unlocked = editor.palette().color(QPalette::Base);
    editor.setLocked(true);
    QVERIFY(editor.palette().color(QPalette::Base) != unlocked);
    QSignalSpy refused(&editor, &CodeEditor::editRefused);
    QTest::keyClicks(&editor, "X");
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Down);
    QCOMPARE(refused.count(), 2);
    QCOMPARE(editor.toPlainText(), QStringLiteral("NOP\nHLT\n"));
    editor.setLocked(false);
    QCOMPARE(editor.palette().color(QPalette::Base), unlocked);
    QTest::keyClicks(&editor, "X");
    QCOMPARE(refused.count(), 2);
    QVERIFY(editor.toPlainText().contains('X'));
}

QTEST_MAIN(EditorTextTest)
#include "editor_text_test.moc"
