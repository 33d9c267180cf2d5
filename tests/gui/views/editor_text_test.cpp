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
    void setCrlfTextKeepsCaretAndIsUndoable();
    void replaceAndClearSelection();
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
    editor.setCrlfText(text);
    QCOMPARE(editor.crlfText(), text);
    // Whole lines as step mode selects them (text plus CR LF), ranges across several lines,
    // empty ranges and ranges running to the end.
    const std::pair<int, int> ranges[] = {{0, 18}, {18, 2}, {20, 4},  {24, 17}, {7, 20},
                                          {41, 5}, {3, 0},  {16, 12}, {0, static_cast<int>(text.size())}};
    for (const auto& [start, length] : ranges) {
        editor.selectCrlfRange(start, length);
        QCOMPARE(editor.selectedCrlfText(), text.substr(static_cast<std::size_t>(start),
                                                        static_cast<std::size_t>(length)));
        QCOMPARE(ToCrlfPosition(*editor.document(), editor.textCursor().selectionStart()), start);
    }
}

void EditorTextTest::setCrlfTextKeepsCaretAndIsUndoable() {
    CodeEditor editor;
    editor.setCrlfText("NOP\r\nHLT");
    editor.selectCrlfRange(6, 0);
    QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
    editor.setCrlfText("NOP\r\nHLT\r\n");
    QVERIFY(changed.count() >= 1);
    QCOMPARE(ToCrlfPosition(*editor.document(), editor.textCursor().position()), 6);
    editor.undo();
    QCOMPARE(editor.crlfText(), std::string("NOP\r\nHLT"));
}

void EditorTextTest::replaceAndClearSelection() {
    CodeEditor editor;
    editor.setCrlfText("MOV A,B\r\nHLT\r\n");
    editor.selectCrlfRange(9, 3);
    editor.replaceSelectionCrlf(";#\r\nHLT");
    QCOMPARE(editor.crlfText(), std::string("MOV A,B\r\n;#\r\nHLT\r\n"));
    QVERIFY(!editor.textCursor().hasSelection());
    QCOMPARE(ToCrlfPosition(*editor.document(), editor.textCursor().position()), 16);

    editor.selectCrlfRange(4, 9);
    editor.clearSelectionKeepCaret();
    QVERIFY(!editor.textCursor().hasSelection());
    QCOMPARE(ToCrlfPosition(*editor.document(), editor.textCursor().position()), 4);
}

QTEST_MAIN(EditorTextTest)
#include "editor_text_test.moc"
