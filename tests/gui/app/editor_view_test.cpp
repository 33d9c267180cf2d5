// The View menu and the editor's margin in the main window: the address and T-state columns
// after an assembly, the zoom keys, what the settings keep of both, and breakpoints set from
// the margin. Every test keeps its settings in a temporary file.
#include <memory>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "app/main_window.h"
#include "app/splash_window.h"
#include "run/qt/run_window.h"
#include "views/code_editor.h"

#include "window_driver.h"

using namespace corvane;

// Qt Test fixture in which each test builds its own MainWindow through startWindow. The settings
// file in the temporary folder is removed before every test, so each test starts from defaults,
// while a restart inside one test reads what the previous window left in that file.
class EditorViewTest : public QObject {
    Q_OBJECT
private slots:
    // QStandardPaths test mode keeps standard locations away from the user's real ones, and the
    // temporary folder is checked once for every test.
    void initTestCase();
    void init();
    void cleanup();
    void columnsFromTheViewMenuShowTheAssembly();
    void zoomKeysAndColumnsSurviveARestart();
    void marginClickEditsLikeTypingAndIsRefusedWhileSuspended();

private:
    void startWindow();
    void closeWindow();
    void typeProgram(const QStringList& lines);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses `key` and closes the simulation window once it offers Close.
    void pressAndClose(Qt::Key key);
    void clickMargin(int blockNumber);
    // Looks the action up by object name; findChild gives nullptr when no child has that name, and
    // callers dereference the result directly.
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    CodeEditor* editor() const { return window->txtCode(); }
    // The same path serves every test; init deletes the file so nothing carries over from one test
    // to the next.
    QString settingsPath() const { return dir.filePath("settings.ini"); }

    // Held by pointer so a test can destroy the window and build a fresh one to see what the
    // settings kept.
    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
};

void EditorViewTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
}

// Removing a file that does not exist just returns false, so the first test needs no special case.
void EditorViewTest::init() { QFile::remove(settingsPath()); }

// Modified is cleared before the window is destroyed, as in closeWindow, so a test that leaves
// typed text ends without a save question.
void EditorViewTest::cleanup() {
    if (window) window->machine().Modified = false;
    window.reset();
}

void EditorViewTest::startWindow() {
    window = std::make_unique<MainWindow>();
    // The settings are handed over before StartUp, so StartUp reads the zoom and the column
    // choices from the temporary file.
    window->setSettings(std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat));
    // Every message box is answered with Ok at once, so no dialog can block a test.
    window->setMessageHandler([](const MessageRequest&) { return QMessageBox::Ok; });
    // An empty file name starts the window on an untitled program.
    QVERIFY(window->StartUp(CORVANE_INSTSET_PATH, QString()));
    // The splash window may be absent; when present it is hidden so it does not take the focus the
    // key presses need.
    if (window->frmSplash()) window->frmSplash()->hide();
    window->activateWindow();
    // qWaitForWindowActive gives up after its timeout and returns false, which fails the test here
    // rather than letting key clicks go astray.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    editor()->setFocus();
}

// close must accept, and the window is destroyed, before a following startWindow builds the next
// one from the same settings file.
void EditorViewTest::closeWindow() {
    window->machine().Modified = false;
    QVERIFY(window->close());
    window.reset();
}

// Return follows every line, so the text ends with a line break and has one more block than lines.
// Seven lines give eight blocks, the last one empty.
void EditorViewTest::typeProgram(const QStringList& lines) {
    for (const QString& line : lines) {
        QTest::keyClicks(editor(), line);
        QTest::keyClick(editor(), Qt::Key_Return);
    }
}

void EditorViewTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    PressInEditor(*window, key, modifiers);
}

void EditorViewTest::pressAndClose(Qt::Key key) {
    SimulationCloser closer(window->frmRun());
    press(key);
    QVERIFY(!window->frmRun()->isVisible());
}

// Block numbers count from 0. The click lands 4 pixels from the margin's left edge, at the height
// of the middle of the block's cursor rectangle.
void EditorViewTest::clickMargin(int blockNumber) {
    const QTextCursor line(editor()->document()->findBlockByNumber(blockNumber));
    const int y = editor()->cursorRect(line).center().y();
    QTest::mouseClick(editor()->lineNumberArea(), Qt::LeftButton, {}, QPoint(4, y));
}

void EditorViewTest::columnsFromTheViewMenuShowTheAssembly() {
    startWindow();
    // Both columns are items of the View menu, off at first.
    const auto* view = window->menuBar()->findChild<QMenu*>("mnuView");
    QVERIFY(view != nullptr);
    QVERIFY(view->actions().contains(action("mnuShowAddresses")));
    QVERIFY(view->actions().contains(action("mnuShowTStates")));
    QVERIFY(!action("mnuShowAddresses")->isChecked());
    // Width of the margin with both columns off, the size it must return to once they are switched
    // off again.
    const int plain = editor()->lineNumberArea()->width();

    // Block 0 is a comment and takes no address, so the code starts at block 1 at 1000. MVI takes
    // two bytes and DCR one, so JNZ in block 3 sits at 1000 + 2 + 1 = 1003.
    typeProgram({"; count down", "MVI A,2", "LOOP: DCR A", "JNZ LOOP", "CZ 1000H", "RNC", "HLT"});
    action("mnuShowAddresses")->trigger();
    const int withAddresses = editor()->lineNumberArea()->width();
    QVERIFY(withAddresses > plain);
    // Nothing to show before the program is assembled.
    QCOMPARE(editor()->addressText(1), QString());

    pressAndClose(Qt::Key_F4);
    QCOMPARE(editor()->addressText(0), QString());
    QCOMPARE(editor()->addressText(1), "1000");
    QCOMPARE(editor()->addressText(3), "1003");
    // The T-state column is still off, so it gives no text even after the assembly.
    QCOMPARE(editor()->tStatesText(3), QString());

    action("mnuShowTStates")->trigger();
    QVERIFY(editor()->lineNumberArea()->width() > withAddresses);
    // One entry per block. Conditional instructions show two counts, for the condition failing and
    // holding, as in 7/10 for JNZ. The comment and the trailing empty block show nothing.
    const QStringList expected{"", "7", "4", "7/10", "9/18", "6/12", "5", ""};
    for (int line = 0; line < expected.size(); ++line)
        QCOMPARE(editor()->tStatesText(line), expected[line]);

    action("mnuShowAddresses")->trigger();
    action("mnuShowTStates")->trigger();
    // With both columns off again the margin is back to its first width, and the address text is
    // empty.
    QCOMPARE(editor()->lineNumberArea()->width(), plain);
    QCOMPARE(editor()->addressText(1), QString());

    // After an edit the columns stay, empty until the next assembly.
    action("mnuShowAddresses")->trigger();
    // Ctrl+Home then Return puts an empty line above the program, moving MVI A,2 from block 1 to
    // block 2.
    QTest::keyClick(editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Return);
    QCOMPARE(editor()->addressText(2), QString());
    pressAndClose(Qt::Key_F4);
    QCOMPARE(editor()->addressText(2), "1000");
}

void EditorViewTest::zoomKeysAndColumnsSurviveARestart() {
    startWindow();
    // Every zoom level adds or removes one point from this size, so level n shows normal + n
    // points.
    const qreal normal = editor()->font().pointSizeF();
    const struct {
        Qt::Key key;
        int level;
    } steps[] = {{Qt::Key_Plus, 1},   {Qt::Key_Equal, 2}, {Qt::Key_Minus, 1}, {Qt::Key_0, 0},
                 {Qt::Key_Minus, -1}, {Qt::Key_Plus, 0},  {Qt::Key_Plus, 1},  {Qt::Key_Plus, 2}};
    for (const auto& step : steps) {
        press(step.key, Qt::ControlModifier);
        QCOMPARE(editor()->zoomLevel(), step.level);
        QCOMPARE(editor()->font().pointSizeF(), normal + step.level);
    }
    action("mnuShowTStates")->trigger();
    // Margin width with the T-state column on at zoom 2; the restarted window must draw the same
    // width.
    const int margin = editor()->lineNumberArea()->width();
    closeWindow();

    startWindow();
    QCOMPARE(editor()->zoomLevel(), 2);
    QCOMPARE(editor()->font().pointSizeF(), normal + 2);
    QVERIFY(action("mnuShowTStates")->isChecked());
    QVERIFY(editor()->tStateColumnVisible());
    QVERIFY(!action("mnuShowAddresses")->isChecked());
    QVERIFY(!editor()->addressColumnVisible());
    QCOMPARE(editor()->lineNumberArea()->width(), margin);
    closeWindow();

    // A zoom beyond the limits is damage: the window starts at the normal size.
    QSettings(settingsPath(), QSettings::IniFormat).setValue("editor/zoom", 500);
    startWindow();
    QCOMPARE(editor()->zoomLevel(), 0);
}

void EditorViewTest::marginClickEditsLikeTypingAndIsRefusedWhileSuspended() {
    startWindow();
    typeProgram({"MVI A,1", "MVI B,2", "HLT"});
    // After a successful assembly NeedsCompile is clear, and Modified is cleared here so that the
    // click alone can be seen setting it.
    pressAndClose(Qt::Key_F4);
    MachineState& m = window->machine();
    QVERIFY(!m.NeedsCompile);
    m.Modified = false;

    clickMargin(1);
    // Clicking block 1 puts a ;BREAK line above MVI B,2, and like typed text it marks the program
    // as modified and needing a new assembly.
    QCOMPARE(editor()->toPlainText(), "MVI A,1\n;BREAK\nMVI B,2\nHLT\n");
    QVERIFY(m.NeedsCompile);
    QVERIFY(m.Modified);

    // While a program is suspended the click is refused like a key, with the same message.
    pressAndClose(Qt::Key_F8);
    // After this second F8 the machine reports Running and the editor is read-only, which is the
    // state the next click must respect.
    press(Qt::Key_F8);
    QVERIFY(m.Running);
    QVERIFY(editor()->isReadOnly());
    clickMargin(2);
    // Clicking block 2 leaves the text exactly as it was, and status panel 1 gives the reason.
    QCOMPARE(editor()->toPlainText(), "MVI A,1\n;BREAK\nMVI B,2\nHLT\n");
    QCOMPARE(window->statusPanelText(1), "Program suspended : Halt (F9) unlocks the editor");
}

QTEST_MAIN(EditorViewTest)
#include "editor_view_test.moc"
