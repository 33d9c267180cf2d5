// Find, Replace and Replace all over the source editor.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "views/code_editor.h"
#include "views/find_dialog.h"

using namespace corvane;

// Each slot runs on a new editor and dialog made by init and deleted by cleanup, so no search
// text, caret or counter carries over from one slot to the next unless the slot itself reopens the
// dialog.
class FindDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findIsCaseInsensitiveAndNeverWraps();
    void replaceAll_data();
    void replaceAll();
    void replaceFirstSearchesThenReplaces();
    void modesEnableReplaceControls();
    void reopeningStartsInFindWhat();

private:
    // Places a bare caret with no selection; the searches below start from this position.
    void setCaret(int position) {
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(position);
        editor_->setTextCursor(cursor);
    }
    // The window title must read exactly "Find" or "Replace" for the mode chosen. Waiting for the
    // window to be exposed lets the clicks and focus checks that follow act on a shown dialog.
    void openIn(const QString& mode) {
        dialog_->setMode(mode == "Find" ? FindDialog::Mode::Find : FindDialog::Mode::Replace);
        QCOMPARE(dialog_->windowTitle(), mode);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    }

    CodeEditor* editor_ = nullptr;
    FindDialog* dialog_ = nullptr;
    // Each entry is "title|text", collected in place of a message box so Replace all never stops
    // on a modal window.
    QStringList messages_;
};

void FindDialogTest::init() {
    editor_ = new CodeEditor;
    dialog_ = new FindDialog(*editor_);
    messages_.clear();
    // Replacing showMessage sends every message into messages_, which the replaceAll slot compares
    // as a whole list.
    dialog_->showMessage = [this](const QString& text, const QString& title) {
        messages_ << title + "|" + text;
    };
}

void FindDialogTest::cleanup() {
    // The dialog goes first because it was constructed on the editor and must not outlive it.
    delete dialog_;
    delete editor_;
}

void FindDialogTest::findIsCaseInsensitiveAndNeverWraps() {
    editor_->setPlainText("MOV A,B\nNOP\nmov c,d\n");
    setCaret(0);
    openIn("Find");
    QSignalSpy refused(dialog_, &FindDialog::refused);
    // "mov" matches both "MOV" at 0 and "mov" at 12 ("MOV A,B\n" is 8 characters and "NOP\n" 4
    // more), so matching ignores case.
    dialog_->txtFind()->setText("mov");
    QTest::mouseClick(dialog_->btnFind(), Qt::LeftButton);
    QCOMPARE(editor_->textCursor().selectedText(), QStringLiteral("MOV"));
    QCOMPARE(editor_->textCursor().selectionStart(), 0);
    dialog_->btnFind()->click();
    QCOMPARE(editor_->textCursor().selectionStart(), 12);
    dialog_->btnFind()->click(); // no wrap: beep, the last match stays selected
    QCOMPARE(refused.count(), 1);
    QCOMPARE(editor_->textCursor().selectionStart(), 12);
    QCOMPARE(editor_->textCursor().selectedText(), QStringLiteral("mov"));
    // MatchCount counts only the two successful finds; the refused third click adds nothing.
    QCOMPARE(dialog_->MatchCount(), 2);

    // An empty search box is refused as well, which raises the count to 2.
    dialog_->txtFind()->clear();
    dialog_->btnFind()->click();
    QCOMPARE(refused.count(), 2);
}

void FindDialogTest::replaceAll_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("message");
    // The replacement contains the search text. The search resumes after each inserted "xx", so
    // the three matches x, X and x are each replaced once and the loop ends.
    QTest::newRow("grows_and_terminates") << "x; X\nxa" << 0 << "x"
                                          << "xx"
                                          << "xx; xx\nxxa" << 0 << "3 replacements have been made.";
    // Caret 4 is the start of the second line, so the first NOP is left as it is.
    QTest::newRow("only_after_caret") << "NOP\nNOP\nNOP" << 4 << "nop"
                                      << "HLT"
                                      << "NOP\nHLT\nHLT" << 0 << "2 replacements have been made.";
    // Caret 7 is the end of the text: nothing is found, one beep is given, and the message still
    // reports 0 replacements.
    QTest::newRow("nothing_after_caret") << "NOP\nHLT" << 7 << "nop"
                                         << "X"
                                         << "NOP\nHLT" << 1 << "0 replacements have been made.";
    // An empty replacement deletes each match, so both commas go.
    QTest::newRow("by_nothing") << "A,B,C" << 0 << ","
                                << ""
                                << "ABC" << 0 << "2 replacements have been made.";
}

void FindDialogTest::replaceAll() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    QFETCH(QString, message);
    editor_->setPlainText(text);
    setCaret(caret);
    openIn("Replace");
    QSignalSpy refused(dialog_, &FindDialog::refused);
    dialog_->txtFind()->setText(find);
    dialog_->txtReplace()->setText(replacement);
    dialog_->btnReplaceAll()->click();
    QCOMPARE(editor_->toPlainText(), result);
    QCOMPARE(refused.count(), beeps);
    // Replace all closes the dialog and reports through exactly one message titled "Replace all".
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(messages_, QStringList{"Replace all|" + message});
}

void FindDialogTest::replaceFirstSearchesThenReplaces() {
    editor_->setPlainText("MVI A,1\nMVI B,1\n");
    setCaret(0);
    openIn("Replace");
    dialog_->txtFind()->setText("mvi");
    dialog_->txtReplace()->setText("MOV");
    dialog_->btnReplace()->click(); // right after opening: only selects the first match
    QCOMPARE(editor_->toPlainText(), QStringLiteral("MVI A,1\nMVI B,1\n"));
    QCOMPARE(editor_->textCursor().selectionStart(), 0);
    dialog_->btnReplace()->click(); // replaces it and selects the next
    QCOMPARE(editor_->toPlainText(), QStringLiteral("MOV A,1\nMVI B,1\n"));
    // 8 is the start of the second line, since "MOV A,1\n" is 8 characters.
    QCOMPARE(editor_->textCursor().selectionStart(), 8);
    QCOMPARE(dialog_->ReplaceCount(), 1);
    dialog_->hide();
    openIn("Replace"); // counters restart on every activation
    QCOMPARE(dialog_->MatchCount(), 0);
    QCOMPARE(dialog_->ReplaceCount(), 0);
    // The search text survives hiding and reopening, while the counters do not.
    QCOMPARE(dialog_->txtFind()->text(), QStringLiteral("mvi"));
}

void FindDialogTest::modesEnableReplaceControls() {
    openIn("Find");
    // In Find mode all three replace controls are disabled; Replace mode enables them.
    QVERIFY(!dialog_->btnReplace()->isEnabled());
    QVERIFY(!dialog_->btnReplaceAll()->isEnabled());
    QVERIFY(!dialog_->txtReplace()->isEnabled());
    dialog_->hide();
    openIn("Replace");
    QVERIFY(dialog_->btnReplace()->isEnabled());
    QVERIFY(dialog_->btnReplaceAll()->isEnabled());
    QVERIFY(dialog_->txtReplace()->isEnabled());
}

void FindDialogTest::reopeningStartsInFindWhat() {
    editor_->setPlainText("MOV A,B\nNOP\n");
    for (const QString mode : {"Find", "Replace"}) {
        openIn(mode);
        QCOMPARE(dialog_->focusWidget(), dialog_->txtFind());
        QTest::keyClicks(dialog_->txtFind(), "mov");
        dialog_->btnFind()->setFocus(); // as clicking it does
        QTest::mouseClick(dialog_->btnFind(), Qt::LeftButton);
        dialog_->hide();

        openIn(mode);
        // After reopening, the focus is back in the search box with its old text selected, even
        // though the find button held the focus when the dialog was hidden.
        QCOMPARE(dialog_->focusWidget(), dialog_->txtFind());
        QCOMPARE(dialog_->txtFind()->selectedText(), QStringLiteral("mov"));
        // A new word typed now replaces the old one.
        QTest::keyClicks(dialog_->focusWidget(), "nop");
        QCOMPARE(dialog_->txtFind()->text(), QStringLiteral("nop"));
        // Cleared so that the next mode starts from an empty search box.
        dialog_->txtFind()->clear();
        dialog_->hide();
    }
}

QTEST_MAIN(FindDialogTest)
#include "find_dialog_test.moc"
