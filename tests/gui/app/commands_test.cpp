// The main window's commands as a user reaches them: clipboard keys and menu items, Tab, the
// two toolbars, printing through the printing seam, the user guide, and the window's resize rules.
#include <algorithm>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "app/main_window.h"
#include "app/printing.h"
#include "app/readme_window.h"
#include "app/splash_window.h"
#include "views/code_editor.h"
#include "views/find_dialog.h"
#include "views/memory_dialogs.h"
#include "views/memory_grid.h"

using namespace corvane;

namespace {

// Print sink that appends each job's lines to the test's list and names the printer after the job
// count, so the first job reports "Office laser 1" and the second "Office laser 2";
// printsBothPrintouts checks those names in status panel 1.
class RecordingPrintSink : public PrintSink {
public:
    explicit RecordingPrintSink(QList<std::vector<PrintLine>>& jobs) : m_jobs(jobs) {}
    PrintOutcome Print(const std::vector<PrintLine>& lines) override {
        m_jobs << lines;
        return {true, QStringLiteral("Office laser %1").arg(m_jobs.size()), false};
    }

private:
    // Refers to the fixture's list, which lives as long as the fixture; cleanup resets the window
    // that owns this sink after every test, so the sink never outlives the list.
    QList<std::vector<PrintLine>>& m_jobs;
};

// Keeps only each line's text, so printouts can be compared as plain string lists; the heading
// flag is checked apart.
QStringList Texts(const std::vector<PrintLine>& lines) {
    QStringList texts;
    for (const PrintLine& line : lines) texts << QString::fromStdString(line.text);
    return texts;
}

// Closes the next modal dialog of type T that shows up, recording that it did.
template <typename T> void CloseNextDialog(bool& seen) {
    // A zero-delay timer fires only once the event loop runs, which happens inside the modal
    // dialog's own loop, so the dialog is already visible then. If no visible T is found, nothing
    // is recorded and nothing retries. `seen` is captured by reference and must stay alive until
    // the triggering call returns.
    QTimer::singleShot(0, [&seen] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                seen = true;
                // Rejecting leaves the dialog's command undone, so the test goes on with memory as
                // it was.
                dialog->reject();
                return;
            }
    });
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clipboardKeysActOnce();
    void clipboardMenuItemsWithTheFocusElsewhere();
    void tabIndentsAndEditsInvalidate();
    void toolbarsByTag();
    void toolbarFocusRules();
    void toolbarExitAsksToSave();
    void printsBothPrintouts();
    void readmeShowsTheGuideInItsOwnWindow();
    void readmeRtfHoldsTheSameGuide();
    void resizeRules();

private:
    // Hides the splash and activates the main window so key clicks reach the editor, which gets
    // the focus last.
    void startUp() {
        QVERIFY(window->StartUp(CORVANE_INSTSET_PATH, QStringLiteral("")));
        if (window->frmSplash()) window->frmSplash()->hide();
        QApplication::setActiveWindow(window.get());
        window->txtCode()->setFocus();
    }
    QString text() const { return window->txtCode()->toPlainText(); }
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    // True when at least one QMenu holds the action, which shows a toolbar button is the menu's
    // own action and not a copy.
    static bool inAMenu(const QAction* a) {
        const QList<QObject*> owners = a->associatedObjects();
        return std::any_of(owners.cbegin(), owners.cend(),
                           [](QObject* owner) { return qobject_cast<QMenu*>(owner) != nullptr; });
    }

    std::unique_ptr<MainWindow> window;
    QList<MessageRequest> messages;
    QList<std::vector<PrintLine>> jobs;
};

// Builds a fresh window for each test. The handler records every question and answers No. The
// clipboard is cleared so that text left by one test cannot satisfy a comparison in the next.
void CommandsTest::init() {
    messages.clear();
    jobs.clear();
    window = std::make_unique<MainWindow>();
    window->setMessageHandler([this](const MessageRequest& request) {
        messages << request;
        return QMessageBox::No;
    });
    window->setPrintSink(std::make_unique<RecordingPrintSink>(jobs));
    QApplication::clipboard()->clear();
}

// Clears Modified before the window goes, so a test's edits leave no unsaved state behind at
// destruction.
void CommandsTest::cleanup() {
    if (window) window->machine().Modified = false;
    window.reset();
}

void CommandsTest::clipboardKeysActOnce() {
    startUp();
    QTest::keyClicks(window->txtCode(), "MVI A,5");
    window->txtCode()->selectAll();
    QTest::keyClick(window->txtCode(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("MVI A,5"));
    QTest::keyClick(window->txtCode(), Qt::Key_End);
    QTest::keyClick(window->txtCode(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text(), QStringLiteral("MVI A,5MVI A,5")); // pasted once, not twice
    QTest::keyClick(window->txtCode(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->txtCode(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("MVI A,5MVI A,5"));
    // A capital letter typed with Shift is only a letter, and the next menu Paste still pastes.
    QTest::keyClicks(window->txtCode(), "X");
    action("mnuPaste")->trigger();
    QCOMPARE(text(), QStringLiteral("XMVI A,5MVI A,5"));
}

// The Edit menu items work on the editor even when the focus is in the memory grid: Copy takes the
// selection, Delete removes it, and two Pastes append the same text twice.
void CommandsTest::clipboardMenuItemsWithTheFocusElsewhere() {
    startUp();
    window->txtCode()->setPlainText("NOP\nHLT");
    window->txtCode()->selectAll();
    window->grdMem()->setFocus();
    action("mnuCopy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("NOP\nHLT"));
    action("mnuDelete")->trigger();
    QCOMPARE(text(), QString());
    action("mnuPaste")->trigger();
    action("mnuPaste")->trigger();
    QCOMPARE(text(), QStringLiteral("NOP\nHLTNOP\nHLT"));
    action("mnuSelAll")->trigger();
    action("mnuCut")->trigger();
    QCOMPARE(text(), QString());
}

// Tab writes a tab character instead of moving the focus on, and typing marks the program both as
// needing assembly and as modified.
void CommandsTest::tabIndentsAndEditsInvalidate() {
    startUp();
    MachineState& m = window->machine();
    m.NeedsCompile = false;
    m.Modified = false;
    QTest::keyClick(window->txtCode(), Qt::Key_Tab);
    QTest::keyClicks(window->txtCode(), "NOP");
    QCOMPARE(text(), QStringLiteral("\tNOP"));
    QVERIFY(window->txtCode()->hasFocus());
    QVERIFY(m.NeedsCompile);
    QVERIFY(m.Modified);
}

void CommandsTest::toolbarsByTag() {
    startUp();
    // Each button is the menu's own action: one command, one enabled state, one shortcut.
    const QStringList buttons1 = {
        "mnuNew",     "mnuOpen",        "mnuSave",    "mnuCut",      "mnuCopy", "mnuPaste",
        "mnuCompile", "mnuRun",         "mnuAnimate", "mnuStepBack", "mnuStep", "mnuStepOver",
        "mnuStepOut", "mnuRunToCursor", "mnuHalt",    "mnuInsBrk",   "mnuExit"};
    // The memory toolbar's buttons, in order, with separators ignored.
    const QStringList buttons2 = {"mnuMemCols", "mnuMemFill", "mnuMemCopy", "mnuReset"};
    QStringList found1, found2;
    for (QAction* a : window->toolBar()->actions())
        if (!a->isSeparator()) found1 << a->objectName();
    for (QAction* a : window->toolbar2()->actions())
        if (!a->isSeparator()) found2 << a->objectName();
    QCOMPARE(found1, buttons1);
    QCOMPARE(found2, buttons2);
    // Every button on either toolbar must also sit in a menu; the failure message names the
    // action.
    for (QAction* a : window->toolBar()->actions() + window->toolbar2()->actions())
        if (!a->isSeparator()) QVERIFY2(inAMenu(a), qPrintable(a->objectName()));
    QCOMPARE(action("mnuStep")->toolTip(), QStringLiteral("Run next line (F8)"));
    QCOMPARE(action("mnuStepBack")->toolTip(),
             QStringLiteral("Step back: undo the last instruction (F7)"));
    QCOMPARE(action("mnuInsBrk")->toolTip(),
             QStringLiteral("Inserts a breakpoint (;BREAK). Make sure the cursor is at the end or "
                            "beginning of a line."));
    QCOMPARE(action("mnuMemCopy")->toolTip(), QStringLiteral("Copy memory block"));

    // The shared "copy" tag: the main toolbar copies the editor's selection, the memory toolbar
    // opens the copy dialog.
    window->txtCode()->setPlainText("LXI H,2000H");
    window->txtCode()->selectAll();
    action("mnuCopy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("LXI H,2000H"));
    // The closer has to be armed before the trigger, because the trigger blocks inside the modal
    // dialog until the dialog is closed.
    bool copyDialogShown = false;
    CloseNextDialog<CopyMemoryDialog>(copyDialogShown);
    action("mnuMemCopy")->trigger();
    QVERIFY(copyDialogShown);

    // Reset from the memory toolbar clears memory.
    window->machine().Memory[0x1000] = 0x12;
    action("mnuReset")->trigger();
    // Converted to int so a failure prints a number rather than a raw byte.
    QCOMPARE(int(window->machine().Memory[0x1000]), 0);
}

void CommandsTest::toolbarFocusRules() {
    startUp();
    window->txtCode()->setPlainText("NOP");
    window->grdMem()->setFocus();
    QVERIFY(!window->txtCode()->hasFocus());
    action("mnuInsBrk")->trigger();
    QVERIFY(window->txtCode()->hasFocus());
    QVERIFY(text().contains(";BREAK"));
    // A memory-toolbar button leaves the focus where its command left it.
    window->grdMem()->setFocus();
    action("mnuReset")->trigger();
    QVERIFY(window->grdMem()->hasFocus());
}

// Typing makes the program modified, so Exit asks exactly once; a Cancel answer keeps the window
// open.
void CommandsTest::toolbarExitAsksToSave() {
    startUp();
    QTest::keyClicks(window->txtCode(), "NOP");
    window->setMessageHandler([this](const MessageRequest& request) {
        messages << request;
        return QMessageBox::Cancel;
    });
    action("mnuExit")->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Save changes ?"));
    QVERIFY(window->isVisible());
}

void CommandsTest::printsBothPrintouts() {
    startUp();
    // The code printout is a heading line, a blank line, the source lines, then blank lines and
    // the footer.
    window->txtCode()->setPlainText("MVI A,12H\nHLT\n");
    action("mnuPrintCode")->trigger();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(Texts(jobs[0]),
             (QStringList{"Source code listing for <Unnamed Program>", "", "MVI A,12H", "HLT", "",
                          "", "--- Corvane by Tolbrin ---"}));
    QVERIFY(jobs[0][0].heading);
    // Status panel 1 names the printer each job went to.
    QCOMPARE(window->statusPanelText(1), QStringLiteral("Printed to Office laser 1"));

    MachineState& m = window->machine();
    // Two columns of two rows starting at 1000h and FFFFh. The second column's second row would be
    // 10000h, which lies past memory, so the printout shows blanks there: "1001:00" followed by
    // spaces.
    m.MemColCount = 2;
    m.MemRowCount = 2;
    m.MemColAddress = {0x1000, 0xFFFF};
    m.Memory[0xFFFF] = 0xAB;
    action("mnuPrintOutput")->trigger();
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(window->statusPanelText(1), QStringLiteral("Printed to Office laser 2"));
    const QStringList lines = Texts(jobs[1]);
    QCOMPARE(lines.mid(lines.size() - 4), (QStringList{"1000:00 FFFF:AB ", "1001:00         ", "",
                                                       "--- Corvane by Tolbrin ---"}));
    QVERIFY(messages.isEmpty()); // printing never asks or reports anything
}

void CommandsTest::readmeShowsTheGuideInItsOwnWindow() {
    startUp();
    QCOMPARE(action("mnuReadme")->shortcut(), QKeySequence(Qt::Key_F1));
    // The readme window is made on first use, so none exists before F1.
    QVERIFY(window->findChild<ReadmeWindow*>() == nullptr); // created on first use
    QTest::keyClick(window.get(), Qt::Key_F1);
    ReadmeWindow* readme = window->findChild<ReadmeWindow*>();
    QVERIFY(readme != nullptr);
    QVERIFY(readme->isVisible());
    QVERIFY(!readme->isModal());
    QCOMPARE(readme->windowTitle(), QStringLiteral("Corvane user guide"));
    QVERIFY(readme->width() >= 500 && readme->height() >= 400);
    // The guide itself, its title set as a heading.
    const QTextDocument* guide = readme->txtReadme()->document();
    QCOMPARE(guide->firstBlock().text(), QStringLiteral("Corvane user guide"));
    QCOMPARE(guide->firstBlock().blockFormat().headingLevel(), 1);
    QVERIFY(guide->toPlainText().contains("Writing a program"));
    QVERIFY(guide->toPlainText().contains("corvane-cli asm PROGRAM.85 --listing"));
    QVERIFY(messages.isEmpty());

    // The main window stays usable beside it; F1 brings the same window back.
    window->txtCode()->setFocus();
    readme->hide();
    action("mnuReadme")->trigger();
    QVERIFY(readme->isVisible());
    // Reopening reuses the same window: there is still only one ReadmeWindow child.
    QCOMPARE(window->findChildren<ReadmeWindow*>(), QList<ReadmeWindow*>{readme});
}

void CommandsTest::readmeRtfHoldsTheSameGuide() {
    // readme.rtf beside the program is made from the guide built into it: one paragraph for
    // each block of the guide, and every heading in bold.
    QFile rtfFile(QCoreApplication::applicationDirPath() + "/readme.rtf");
    // readme.rtf is read from the folder of the test executable.
    QVERIFY(rtfFile.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(rtfFile.readAll());
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // Braces balance once escaped braces are left out of the count.
    QCOMPARE(rtf.count(u'{') - rtf.count("\\{"), rtf.count(u'}') - rtf.count("\\}"));

    ReadmeWindow readme;
    const QTextDocument* guide = readme.txtReadme()->document();
    int blocks = 0;
    for (QTextBlock block = guide->firstBlock(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty()) continue;
        ++blocks;
        // A level-1 heading is written at \fs32 and any other level at \fs26; RTF sizes are in
        // half-points, so these are 16 and 13 points.
        if (block.blockFormat().headingLevel() > 0)
            QVERIFY2(
                rtf.contains("\\b\\fs" +
                             QString::number(block.blockFormat().headingLevel() == 1 ? 32 : 26) +
                             " " + block.text() + "\\b0"),
                qPrintable(block.text()));
    }
    // One paragraph mark for each non-empty block of the guide; empty blocks were skipped when
    // counting.
    QCOMPARE(rtf.count("\\par\n"), blocks);
    QVERIFY(rtf.contains("{\\f1 corvane-cli asm PROGRAM.85 --listing}"));
}

void CommandsTest::resizeRules() {
    startUp();
    // The short wait lets the layout settle before the sizes are taken.
    window->resize(800, 600);
    QTest::qWait(20);
    const int editorWidth = window->txtCode()->width();
    const QSize grid = window->grdMem()->size();
    const int editorHeight = window->txtCode()->height();
    // The window grows by 200 by 150. The editor keeps its width, the grid takes all 200 of the
    // extra width, and both take all 150 of the extra height.
    window->resize(1000, 750);
    // Waits until the resize has reached the grid before comparing exact sizes.
    QTRY_VERIFY(window->grdMem()->width() > grid.width());
    QCOMPARE(window->txtCode()->width(), editorWidth);
    QCOMPARE(window->grdMem()->width() - grid.width(), 200);
    QCOMPARE(window->grdMem()->height() - grid.height(), 150);
    QCOMPARE(window->txtCode()->height() - editorHeight, 150);
    // Both reach down to the status bar.
    const int statusTop = window->statusBar()->mapTo(window.get(), QPoint(0, 0)).y();
    // The bottom of the grid ends less than 8 pixels above the top of the status bar.
    QVERIFY(statusTop -
                window->grdMem()->mapTo(window.get(), QPoint(0, window->grdMem()->height())).y() <
            8);
    QVERIFY(statusTop -
                window->txtCode()->mapTo(window.get(), QPoint(0, window->txtCode()->height())).y() <
            8);
}

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
