// The editor's margin: breakpoints toggled by a click beside a line, the dots that show where
// a breakpoint stops, the address and T-state columns, and the zoom.
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include "views/code_editor.h"

using namespace corvane;

namespace {

// Clicks the margin beside line `blockNumber` (from 0), as the user does.
void ClickMargin(CodeEditor& editor, int blockNumber) {
    // The y is the vertical centre of the line's cursor rectangle, so the click lands on that
    // line's row; x = 4 keeps it near the margin's left edge.
    const QTextCursor line(editor.document()->findBlockByNumber(blockNumber));
    const int y = editor.cursorRect(line).center().y();
    QTest::mouseClick(editor.lineNumberArea(), Qt::LeftButton, {}, QPoint(4, y));
}

} // namespace

// Each test gets a fresh 500 by 400 editor, shown and exposed, so cursor rectangles and margin
// widths are real.
class CodeEditorMarginTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void marginClickTogglesBreak_data();
    void marginClickTogglesBreak();
    void secondClickRestoresTheTextAndUndoKeepsTyping();
    void lockedEditorRefusesTheClick();
    void dotsMarkTheLinesBreakpointsStopBefore();
    void columnsShowTheAssembledValuesUntilAnEdit();
    void zoomStaysInRangeAndFollowsCtrlWheel();

private:
    std::unique_ptr<CodeEditor> editor;
};

void CodeEditorMarginTest::init() {
    editor = std::make_unique<CodeEditor>();
    editor->resize(500, 400);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
}

void CodeEditorMarginTest::cleanup() { editor.reset(); }

// Per row: the text, the clicked line counted from 0, and the text expected afterwards; a click on
// code adds ";BREAK" above it, while a click on a mark or on the line a mark stops before removes
// that mark.
void CodeEditorMarginTest::marginClickTogglesBreak_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inserted above a code line") << "MVI A,1\nHLT\n"
                                                << 1 << "MVI A,1\n;BREAK\nHLT\n";
    QTest::newRow("inserted above the first line") << "MVI A,1\nHLT" << 0 << ";BREAK\nMVI A,1\nHLT";
    // An indented, lower-case ";break" followed by more text still counts as a mark.
    QTest::newRow("click on the mark removes it") << "NOP\n  ;break here\nHLT" << 1 << "NOP\nHLT";
    QTest::newRow(";# is a mark too") << "NOP\n;#\nHLT" << 1 << "NOP\nHLT";
    QTest::newRow("click on the stopped line removes its mark across comments and labels")
        << "NOP\n;BREAK\n; note\n\nLOOP:\nHLT" << 5 << "NOP\n; note\n\nLOOP:\nHLT";
    QTest::newRow("click below a mark on a comment removes it")
        << "NOP\n;BREAK\n; note\nHLT" << 2 << "NOP\n; note\nHLT";
    // MOV A,B lies between the mark and HLT, so the mark stops at MOV and HLT gets a mark of its
    // own.
    QTest::newRow("code between: a second mark")
        << "NOP\n;BREAK\nMOV A,B\nHLT" << 3 << "NOP\n;BREAK\nMOV A,B\n;BREAK\nHLT";
    // A ;ORG line cuts the mark off from HLT the same way.
    QTest::newRow(";ORG between: a second mark")
        << "NOP\n;BREAK\n;ORG 2000\nHLT" << 3 << "NOP\n;BREAK\n;ORG 2000\n;BREAK\nHLT";
    // A trailing mark goes together with the line break before it: "NOP\n;BREAK" becomes "NOP".
    QTest::newRow("last line mark takes the break before it") << "NOP\n;BREAK" << 1 << "NOP";
    QTest::newRow("only line") << ";BREAK" << 0 << "";
    // Non-ASCII text, a character outside the basic plane and a tab all survive the insertion
    // unchanged.
    QTest::newRow("any characters kept")
        << QString::fromUtf8("; Gr\u00fc\u00dfe \u20ac \U0001F600\n\tMVI A,1 ; \u0394\nHLT\n") << 1
        << QString::fromUtf8(
               "; Gr\u00fc\u00dfe \u20ac \U0001F600\n;BREAK\n\tMVI A,1 ; \u0394\nHLT\n");
}

void CodeEditorMarginTest::marginClickTogglesBreak() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, expected);
    editor->setPlainText(text);
    const QString before = editor->toPlainText();
    QSignalSpy edited(editor.get(), &CodeEditor::textEdited);
    ClickMargin(*editor, line);
    QCOMPARE(editor->toPlainText(), expected);
    QVERIFY(edited.count() >= 1);
    // One undo step takes the whole edit back.
    editor->undo();
    QCOMPARE(editor->toPlainText(), before);
    QVERIFY(!editor->document()->isUndoAvailable());
}

void CodeEditorMarginTest::secondClickRestoresTheTextAndUndoKeepsTyping() {
    const QString text = QStringLiteral("MVI A,1\nLOOP: DCR A\nJNZ LOOP\n");
    editor->setPlainText(text);
    // Typed text, then a click: undo takes back the click alone.
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
    editor->setFocus();
    QTest::keyClicks(editor.get(), "HLT");
    const QString typed = editor->toPlainText();
    ClickMargin(*editor, 1);
    // The mark goes above the clicked LOOP line; the typed HLT stays on the last line.
    QCOMPARE(editor->toPlainText(), "MVI A,1\n;BREAK\nLOOP: DCR A\nJNZ LOOP\nHLT");
    // The clicked line moved from block 1 to block 2.
    QVERIFY(editor->StopsAtBreakpoint(2));
    // The line clicked is now one lower; clicking it again takes the mark away.
    ClickMargin(*editor, 2);
    QCOMPARE(editor->toPlainText(), typed);
    // The first undo brings the mark back and the second takes it away again, leaving the typing
    // intact because it was a separate step.
    editor->undo();
    editor->undo();
    QCOMPARE(editor->toPlainText(), typed);
}

// While locked, a click on code and a click on a mark are each refused with editRefused and no
// textEdited; after unlocking, the same click removes the mark.
void CodeEditorMarginTest::lockedEditorRefusesTheClick() {
    const QString text = QStringLiteral("NOP\n;BREAK\nHLT\n");
    editor->setPlainText(text);
    editor->setLocked(true);
    QSignalSpy refused(editor.get(), &CodeEditor::editRefused);
    QSignalSpy edited(editor.get(), &CodeEditor::textEdited);
    ClickMargin(*editor, 0);
    ClickMargin(*editor, 2);
    QCOMPARE(refused.count(), 2);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(editor->toPlainText(), text);
    editor->setLocked(false);
    ClickMargin(*editor, 2);
    QCOMPARE(editor->toPlainText(), "NOP\nHLT\n");
}

// Trace: the mark on 1 skips a comment, a blank line and a label to reach MOV on 5; INR A on 6
// comes second, so it gets no dot; ;# on 7 meets ;ORG on 8 first; the mark on 10 reaches "L2: DCR
// A" on 11; the mark on 12 is the last line.
void CodeEditorMarginTest::dotsMarkTheLinesBreakpointsStopBefore() {
    // A dot on the first code line after a mark, past comments, blank lines and labels; none
    // when a ;ORG or another code line comes first, nor on the marks themselves.
    editor->setPlainText("NOP\n;BREAK\n; note\n\nL1:\nMOV A,B\nINR A\n;#\n;ORG 2000\nHLT\n"
                         ";BREAK\nL2: DCR A\n;BREAK");
    QList<int> dots;
    for (int line = 0; line < editor->blockCount(); ++line)
        if (editor->StopsAtBreakpoint(line)) dots << line;
    QCOMPARE(dots, QList<int>({5, 11}));
}

void CodeEditorMarginTest::columnsShowTheAssembledValuesUntilAnEdit() {
    editor->setPlainText("; start\nMVI A,1\nJNZ 1000H\n");
    editor->SetMarginLines({{2, 0x1000, 7, 0}, {3, 0x1002, 7, 10}});
    const int plain = editor->lineNumberAreaWidth();
    // Values are not reported while the address column is hidden.
    QCOMPARE(editor->addressText(1), QString());
    editor->setAddressColumnVisible(true);
    const int withAddresses = editor->lineNumberAreaWidth();
    QVERIFY(withAddresses > plain);
    QCOMPARE(editor->lineNumberArea()->width(), withAddresses);
    editor->setTStateColumnVisible(true);
    QVERIFY(editor->lineNumberAreaWidth() > withAddresses);
    QCOMPARE(editor->addressText(0), QString());
    QCOMPARE(editor->addressText(1), "1000");
    QCOMPARE(editor->tStatesText(1), "7");
    QCOMPARE(editor->addressText(2), "1002");
    QCOMPARE(editor->tStatesText(2), "7/10");
    // An edit can move every line: the values go until the next assembly.
    QTextCursor start(editor->document());
    start.insertText("\n");
    QCOMPARE(editor->addressText(2), QString());
    QCOMPARE(editor->tStatesText(3), QString());
    editor->setAddressColumnVisible(false);
    editor->setTStateColumnVisible(false);
    // With both columns hidden the width returns exactly to the plain width.
    QCOMPARE(editor->lineNumberAreaWidth(), plain);
}

// Each zoom level adds one point to the base font size, and the margin width follows; levels are
// clamped to kMinZoomLevel..kMaxZoomLevel, and zoomLevelChanged fires once per call, four times in
// all.
void CodeEditorMarginTest::zoomStaysInRangeAndFollowsCtrlWheel() {
    const qreal normal = editor->font().pointSizeF();
    const int plainMargin = editor->lineNumberAreaWidth();
    QSignalSpy zoomed(editor.get(), &CodeEditor::zoomLevelChanged);
    editor->setZoomLevel(3);
    QCOMPARE(editor->font().pointSizeF(), normal + 3);
    QVERIFY(editor->lineNumberAreaWidth() > plainMargin);
    editor->setZoomLevel(1000);
    QCOMPARE(editor->zoomLevel(), kMaxZoomLevel);
    editor->setZoomLevel(-1000);
    QCOMPARE(editor->zoomLevel(), kMinZoomLevel);
    editor->setZoomLevel(0);
    QCOMPARE(editor->font().pointSizeF(), normal);
    QCOMPARE(editor->lineNumberAreaWidth(), plainMargin);
    QCOMPARE(zoomed.count(), 4);

    // One notch with Ctrl zooms one step; half notches add up; without Ctrl the text scrolls.
    const auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at = editor->viewport()->rect().center();
        QWheelEvent event(at, editor->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(editor->zoomLevel(), 1);
    // Half a notch does not zoom yet; the next half makes the 120 and adds a step.
    wheel(60, Qt::ControlModifier);
    QCOMPARE(editor->zoomLevel(), 1);
    wheel(60, Qt::ControlModifier);
    QCOMPARE(editor->zoomLevel(), 2);
    // Two notches down take level 2 back to 0.
    wheel(-240, Qt::ControlModifier);
    QCOMPARE(editor->zoomLevel(), 0);
    // Without Ctrl the wheel scrolls and the zoom stays at 0.
    wheel(-120, Qt::NoModifier);
    QCOMPARE(editor->zoomLevel(), 0);
}

QTEST_MAIN(CodeEditorMarginTest)
#include "code_editor_margin_test.moc"
