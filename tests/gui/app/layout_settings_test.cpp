// The window that grows with the screen and remembers itself: the splitter between the editor
// and the dump, and what the settings keep from one session to the next (the window's place,
// the editor's width, the dump's columns, the monitor check boxes, the last folder, the recent
// files, the simulation window's place). Every test keeps its settings in a temporary file.
#include <memory>

#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/window_settings.h"
#include "run/qt/run_window.h"
#include "views/code_editor.h"
#include "views/memory_grid.h"

#include "window_driver.h"

using namespace corvane;

namespace {

// Returns true only when the file opened for writing and every byte went out. A short write counts
// as a failure, so the QVERIFY around each call catches a partly written settings or program file.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Drags the splitter's handle by `dx` pixels with the mouse, as a user does.
void DragHandle(QSplitter* splitter, int dx) {
    // Handle 1 is the one between the editor and the right column. A splitter's handle 0 sits
    // before its first widget and is never shown.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The move is built by hand so that it carries the held left button, with both the local and
    // the global position shifted by dx. The release then lands at that same shifted point, which
    // completes a drag of exactly dx pixels.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(dx, 0)),
                     QPointF(handle->mapToGlobal(grip + QPoint(dx, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(dx, 0));
}

} // namespace

// Every test reads its settings from settings.ini in dir, and init removes that file first. A test
// therefore sees only what it wrote itself, or what an earlier start inside the same test left
// behind. The scripted user it inherits supplies the queued answers and chosen files, and it
// records the messages and dialogs that the tests below read.
class LayoutSettingsTest : public QObject, ScriptedUser {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void splitterMovesTheEdgeAndTheWindowGrowsTheDump();
    void widthsAndPlaceSurviveARestart();
    void placeOffEveryScreenIsIgnored_data();
    void placeOffEveryScreenIsIgnored();
    void oversizedWindowFitsTheScreen();
    void dumpColumnsAndMonitorChecksSurviveARestart();
    void animationSpeedIsReadOnlyWhenValid_data();
    void animationSpeedIsReadOnlyWhenValid();
    void damagedDumpLayoutIsIgnored_data();
    void damagedDumpLayoutIsIgnored();
    void damagedSettingsStartTheDefaults();
    void recentFilesKeepOrderAndLimit();
    void recentFileThatIsGoneIsReportedAndDropped();
    void recentFileAsksToSaveFirst();
    void lastFolderIsWhereTheDialogsStart();
    void simulationWindowKeepsItsPlace();
    void simulationPlaceOffEveryScreenIsIgnored();

private:
    // A new main window on the test's settings file, started and shown.
    void startWindow(const QString& file = QString());
    // Closes the window as the user does, which writes the settings, and destroys it.
    void closeWindow();
    // sizes() lists the splitter's widgets from left to right, so index 0 is the editor and index
    // 1 is the right column that holds the dump. value() gives 0 when the splitter has fewer
    // widgets.
    int editorWidth() const { return window->splLayout()->sizes().value(0); }
    int columnWidth() const { return window->splLayout()->sizes().value(1); }
    QString settingsPath() const { return dir.filePath("settings.ini"); }

    // Owned here and reset between starts, so a restart is a new MainWindow reading the settings
    // the old one left.
    std::unique_ptr<MainWindow> window;
    // One folder serves the whole run and is created once. initTestCase fails the run if the
    // folder could not be made.
    QTemporaryDir dir;
};

void LayoutSettingsTest::initTestCase() {
    // Nothing here may reach the user's own settings, even by mistake.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
}

void LayoutSettingsTest::init() {
    ClearScript();
    // Removing a file that is not there just returns false, and that result is ignored. Either way
    // the test starts without stored settings.
    QFile::remove(settingsPath());
}

void LayoutSettingsTest::cleanup() {
    // window is null when the test already closed it or never started one. Clearing Modified first
    // matches what closeWindow does before close(), so destruction never meets a program flagged
    // as unsaved.
    if (window) window->machine().Modified = false;
    window.reset();
}

void LayoutSettingsTest::startWindow(const QString& file) {
    window = std::make_unique<MainWindow>();
    // The settings are handed over before StartUp, and the restart tests rely on StartUp reading
    // the stored layout from them. The window takes ownership of the QSettings object. The
    // QSettings destructor writes any pending values to the file when the window goes.
    window->setSettings(std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat));
    // Called before StartUp, so any message box or dialog that the start shows is already answered
    // by the script.
    AnswerFor(*window);
    QVERIFY(window->StartUp(CORVANE_INSTSET_PATH, file));
    // The splash may be absent. When it is present it is hidden, leaving the main window as the
    // one being waited for.
    if (window->frmSplash()) window->frmSplash()->hide();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void LayoutSettingsTest::closeWindow() {
    // With the flag cleared, close() is accepted without a save question. QVERIFY fails the test
    // if the window refuses to close.
    window->machine().Modified = false;
    QVERIFY(window->close());
    // Destroying the window also destroys its QSettings. That flushes the values written on close
    // before the next startWindow opens the same file.
    window.reset();
}

void LayoutSettingsTest::splitterMovesTheEdgeAndTheWindowGrowsTheDump() {
    startWindow();
    // The editor starts as wide as it always did: 52 digits, the line numbers and a margin.
    CodeEditor* editor = window->txtCode();
    // Example: with '0' 8 pixels wide and a 30-pixel line-number area, the start width is 8 × 52 +
    // 30 + 24 = 470. Both the widget and the splitter's first size must equal it.
    const int startWidth = editor->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 52 +
                           editor->lineNumberAreaWidth() + 24;
    QCOMPARE(editor->width(), startWidth);
    QCOMPARE(editorWidth(), startWidth);

    // Dragging the edge gives the right column what the editor loses, and the dump takes it.
    const int columnBefore = columnWidth();
    const int dumpBefore = window->grdMem()->width();
    // A negative dx moves the handle left and shrinks the editor, for example from 470 to 380. All
    // 90 pixels go to the right column and on to the dump.
    DragHandle(window->splLayout(), -90);
    QCOMPARE(editorWidth(), startWidth - 90);
    QCOMPARE(columnWidth(), columnBefore + 90);
    QCOMPARE(window->grdMem()->width(), dumpBefore + 90);

    // A wider window widens the dump only; the editor keeps the width the user gave it.
    const int dumpDragged = window->grdMem()->width();
    // Making the window 150 pixels wider gives the dump all 150 and the editor nothing. The later
    // shrink by 100 takes only from the dump, which leaves dumpDragged + 50.
    window->resize(window->width() + 150, window->height());
    QCOMPARE(editorWidth(), startWidth - 90);
    QCOMPARE(window->grdMem()->width(), dumpDragged + 150);
    window->resize(window->width() - 100, window->height());
    QCOMPARE(editorWidth(), startWidth - 90);
    QCOMPARE(window->grdMem()->width(), dumpDragged + 50);
}

void LayoutSettingsTest::widthsAndPlaceSurviveARestart() {
    startWindow();
    // An unusual size and place, so a match after the restart cannot come from the defaults.
    const QRect place(30, 40, 780, 520);
    window->setGeometry(place);
    // Dragging right by 70 widens the editor. The dump's resulting width is read as well, because
    // both widths must come back unchanged.
    DragHandle(window->splLayout(), 70);
    const int dragged = editorWidth();
    const int dump = window->grdMem()->width();
    closeWindow();

    startWindow();
    QCOMPARE(window->geometry(), place);
    QCOMPARE(editorWidth(), dragged);
    QCOMPARE(window->grdMem()->width(), dump);
    // A window placed with setGeometry must not come back maximized.
    QVERIFY(!window->isMaximized());
}

void LayoutSettingsTest::placeOffEveryScreenIsIgnored_data() {
    QTest::addColumn<QPoint>("offset"); // from the screen's top left
    QTest::addColumn<bool>("kept");
    // The offsets are measured from the primary screen's available area. On a 1920 × 1040 area,
    // "far right" starts at x 1930 and "below" at y 1050, both just past its edge.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("inside") << QPoint(20, 30) << true;
    QTest::newRow("far left") << QPoint(-5000, 30) << false;
    QTest::newRow("far right") << QPoint(screen.width() + 10, 30) << false;
    QTest::newRow("below") << QPoint(20, screen.height() + 10) << false;
    // The window is 400 pixels tall, so a top at y −300 still reaches 100 pixels into the screen.
    // It does, however, put the title bar above the screen, and that place must be dropped too.
    QTest::newRow("title bar above") << QPoint(20, -300) << false;
}

void LayoutSettingsTest::placeOffEveryScreenIsIgnored() {
    QFETCH(QPoint, offset);
    QFETCH(bool, kept);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Every row uses the same 500 × 400 size, so only the position differs between the kept and
    // the rejected cases.
    const QRect place(screen.topLeft() + offset, QSize(500, 400));
    startWindow();
    window->setGeometry(place);
    closeWindow();

    startWindow();
    // kept is compared as a boolean. The inside row must come back exactly, and every other row
    // must come back somewhere else.
    QCOMPARE(window->geometry() == place, kept);
    QCOMPARE(window->size(), place.size()); // the size is kept either way
    // Whatever the stored place was, the restored window lies on one of the available screen
    // areas.
    QVERIFY(IsOnAScreen(window->geometry(), AvailableScreenAreas()));
}

void LayoutSettingsTest::oversizedWindowFitsTheScreen() {
    // A window remembered from a larger screen (or a smaller scale factor) is shrunk to the
    // screen, so that its status bar is not cut off.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    startWindow();
    // The stored window is twice the available size in both directions and starts at the screen's
    // top left.
    window->setGeometry(QRect(screen.topLeft(), screen.size() * 2));
    closeWindow();
    startWindow();
    // The restored window must be strictly smaller than the screen, not merely equal to it. The
    // failure message prints the size that was actually restored.
    QVERIFY2(window->width() < screen.width() && window->height() < screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
}

void LayoutSettingsTest::dumpColumnsAndMonitorChecksSurviveARestart() {
    startWindow();
    MachineState& m = window->machine();
    // These two asserts fix the defaults of a fresh start: memory monitoring on, register
    // monitoring off. The changes below flip both, so the restart proves they were stored.
    QVERIFY(m.MonitorMemory);
    QVERIFY(!m.MonitorRegisters);
    // The boxes show the machine's flags before any run has set them.
    QVERIFY(window->frmRun()->chkMonitorMem()->isChecked());
    QVERIFY(!window->frmRun()->chkMonitorReg()->isChecked());
    // The layout is written to the machine directly rather than through the dump. The restart must
    // bring back the row count, the column count and the addresses in their order, FFC0 before
    // 0000.
    m.MemRowCount = 16;
    m.MemColCount = 2;
    m.MemColAddress = {0xFFC0, 0x0000};
    // The boxes and the speed are changed through the run window's own controls. Their values have
    // to reach the stored settings by way of the close, which the restored flags below check.
    window->frmRun()->chkMonitorMem()->setChecked(false);
    window->frmRun()->chkMonitorReg()->setChecked(true);
    window->frmRun()->spnSpeed()->setValue(42);
    closeWindow();

    startWindow();
    const MachineState& restored = window->machine();
    QCOMPARE(restored.MemRowCount, 16);
    QCOMPARE(restored.MemColCount, 2);
    QCOMPARE(restored.MemColAddress, (std::vector<std::int32_t>{0xFFC0, 0x0000}));
    QVERIFY(!restored.MonitorMemory);
    QVERIFY(restored.MonitorRegisters);
    QCOMPARE(restored.AnimationSpeed, 42);
    QCOMPARE(window->frmRun()->spnSpeed()->value(), 42);
    // A numeric speed leaves Fastest unchecked.
    QVERIFY(!window->frmRun()->chkFastest()->isChecked());
    // "Fastest" too.
    window->frmRun()->chkFastest()->setChecked(true);
    closeWindow();
    startWindow();
    // With Fastest stored, the speed comes back as kFastestAnimation. The spin box stays disabled
    // while the box is checked.
    QCOMPARE(window->machine().AnimationSpeed, kFastestAnimation);
    QVERIFY(window->frmRun()->chkFastest()->isChecked());
    QVERIFY(!window->frmRun()->spnSpeed()->isEnabled());
    // The dump shows them.
    QCOMPARE(window->grdMem()->model()->columnCount(), 4);
    QCOMPARE(window->grdMem()->model()->data(window->grdMem()->model()->index(0, 0)).toString(),
             QStringLiteral("FFC0"));
}

void LayoutSettingsTest::animationSpeedIsReadOnlyWhenValid_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("speed");
    // The accepted speeds are 1 to 100 and the word "Fastest". Anything else, here 0, 101 and
    // other text, leaves the speed as it was.
    QTest::newRow("slowest") << QVariant(1) << 1;
    QTest::newRow("quickest") << QVariant(100) << 100;
    QTest::newRow("fastest") << QVariant("Fastest") << kFastestAnimation;
    QTest::newRow("zero") << QVariant(0) << 5;
    QTest::newRow("past the range") << QVariant(101) << 5;
    QTest::newRow("text") << QVariant("fast") << 5;
}

void LayoutSettingsTest::animationSpeedIsReadOnlyWhenValid() {
    QFETCH(QVariant, stored);
    QFETCH(int, speed);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // The value is written and read through this same QSettings object, so no flush to the file is
    // needed in between.
    settings.setValue("simulation/animationSpeed", stored);
    RunControl run;
    // 5 is a marker. A rejected value must leave it in place, so the rows that expect 5 prove that
    // nothing was taken.
    run.AnimationSpeed = 5;
    ReadSimulationControls(settings, run);
    QCOMPARE(run.AnimationSpeed, speed);
}

void LayoutSettingsTest::damagedDumpLayoutIsIgnored_data() {
    QTest::addColumn<QVariant>("rows");
    QTest::addColumn<QVariant>("columns");
    QTest::addColumn<bool>("taken");
    // Columns are space-separated hexadecimal addresses, so "0100 FFFF" gives two. An empty string
    // is taken as a layout with no columns, while a missing key rejects the whole layout.
    QTest::newRow("valid") << QVariant(8) << QVariant("0100 FFFF") << true;
    QTest::newRow("no columns") << QVariant(8) << QVariant("") << true;
    // Rows 0 and 1024 are both rejected, which bounds the accepted count on both sides. Row counts
    // of 8 here and 16 in the restart test are accepted.
    QTest::newRow("rows zero") << QVariant(0) << QVariant("0100") << false;
    QTest::newRow("rows 1024") << QVariant(1024) << QVariant("0100") << false;
    QTest::newRow("rows text") << QVariant("many") << QVariant("0100") << false;
    // Addresses must fit the 0000–FFFF memory, be plain hexadecimal without a sign, and be
    // distinct.
    QTest::newRow("address past memory") << QVariant(8) << QVariant("10000") << false;
    QTest::newRow("address not hex") << QVariant(8) << QVariant("01G0") << false;
    QTest::newRow("negative address") << QVariant(8) << QVariant("-1") << false;
    QTest::newRow("same address twice") << QVariant(8) << QVariant("0100 0100") << false;
    QTest::newRow("columns missing") << QVariant(8) << QVariant() << false;
}

void LayoutSettingsTest::damagedDumpLayoutIsIgnored() {
    QFETCH(QVariant, rows);
    QFETCH(QVariant, columns);
    QFETCH(bool, taken);
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue("memory/rows", rows);
        // The "columns missing" row carries an invalid QVariant, so it writes no key at all.
        if (columns.isValid()) settings.setValue("memory/columns", columns);
    }
    QSettings settings(settingsPath(), QSettings::IniFormat);
    DumpLayout layout;
    // The preset values are unlike any row, so an untouched layout is easy to tell from one that
    // was read.
    layout.MemRowCount = 64;
    layout.MemColCount = 1;
    layout.MemColAddress = {0x2000};
    // ReadDumpLayout returns whether it took the stored layout.
    QCOMPARE(ReadDumpLayout(settings, layout), taken);
    if (taken) {
        QCOMPARE(layout.MemRowCount, 8);
        // The column count follows the parsed addresses: 2 for "0100 FFFF" and 0 for the empty
        // string.
        QCOMPARE(layout.MemColCount, static_cast<int>(layout.MemColAddress.size()));
    } else {
        // A rejected read changes nothing. That includes the valid row count of 8, which several
        // damaged rows carry alongside their bad columns.
        QCOMPARE(layout.MemRowCount, 64);
        QCOMPARE(layout.MemColCount, 1);
        QCOMPARE(layout.MemColAddress, std::vector<std::int32_t>{0x2000});
    }
}

void LayoutSettingsTest::damagedSettingsStartTheDefaults() {
    // Every value damaged at once: the program starts as it does without settings.
    startWindow();
    // The defaults are measured from a start with no settings file, because init removed it.
    const QSize defaultSize = window->size();
    const int defaultEditorWidth = editorWidth();
    window->machine().Modified = false;
    // The window is destroyed without closing, and the file is overwritten whole right after.
    // Nothing from this first start is left in it.
    window.reset();
    // Each key holds a value of the wrong kind or out of range. The damage includes a word in the
    // geometry, a maximized flag that is not a boolean, and a negative width. It also includes a
    // row count far past 1024, a folder that does not exist, and a recent list that is not text.
    QVERIFY(WriteFile(settingsPath(), "[window]\n"
                                      "geometry=1 2 three 4\n"
                                      "maximized=perhaps\n"
                                      "editorWidth=-40\n"
                                      "[memory]\n"
                                      "rows=99999999999\n"
                                      "columns=@Invalid()\n"
                                      "[simulation]\n"
                                      "monitorMemory=sometimes\n"
                                      "monitorRegisters=2\n"
                                      "position=10\n"
                                      "[files]\n"
                                      "lastFolder=/no/such/folder/anywhere\n"
                                      "recent=@ByteArray(\\0\\xff)\n"));
    startWindow();
    const MachineState& m = window->machine();
    // Every damaged value falls back to its default. That means memory monitoring on, 64 rows,
    // columns at 1000, 2000 and 3000, the measured size and editor width, no last folder, and an
    // empty, disabled recent-files menu.
    QVERIFY(m.MonitorMemory);
    QVERIFY(!m.MonitorRegisters);
    QCOMPARE(m.MemRowCount, 64);
    QCOMPARE(m.MemColAddress, (std::vector<std::int32_t>{0x1000, 0x2000, 0x3000}));
    QVERIFY(!window->isMaximized());
    QCOMPARE(window->size(), defaultSize);
    QCOMPARE(editorWidth(), defaultEditorWidth);
    QVERIFY(window->document().lastFolder().isEmpty());
    QVERIFY(window->recentFiles().isEmpty());
    QVERIFY(!window->mnuRecent()->isEnabled());
    // The simulation window is still created even though its stored position is damaged.
    QVERIFY(window->frmRun() != nullptr);
}

void LayoutSettingsTest::recentFilesKeepOrderAndLimit() {
    QStringList paths;
    for (int k = 0; k < 10; ++k) {
        // Ten files, each holding a one-line program, which is two more than the list keeps.
        paths << dir.filePath(QStringLiteral("prog%1.85").arg(k));
        QVERIFY(WriteFile(paths.last(), "HLT\r\n"));
    }
    startWindow();
    QVERIFY(!window->mnuRecent()->isEnabled());
    // After these opens the list holds prog9 down to prog2, newest first. prog1 and prog0 are
    // pushed out by the limit of eight.
    for (const QString& path : paths) QVERIFY(window->document().OpenFile(path));
    // Opening a file again moves it to the front without a second copy.
    QVERIFY(window->document().OpenFile(paths[5]));
    const QStringList expected{paths[5], paths[9], paths[8], paths[7],
                               paths[6], paths[4], paths[3], paths[2]};
    QCOMPARE(window->recentFiles(), expected);
    // Saving under a new name puts that name first.
    chosenFiles << dir.filePath("saved.85");
    QVERIFY(window->document().SaveAs());
    QCOMPARE(window->recentFiles().first(), dir.filePath("saved.85"));
    // The list stays at the limit: saved.85 comes in first and prog2, the oldest entry, drops off
    // the end.
    QCOMPARE(window->recentFiles().size(), kRecentFileLimit);
    QCOMPARE(window->recentFiles().mid(1), expected.mid(0, 7));

    // The menu shows the list, and survives a restart.
    const QStringList before = window->recentFiles();
    closeWindow();
    startWindow();
    QCOMPARE(window->recentFiles(), before);
    const QList<QAction*> items = window->mnuRecent()->actions();
    QCOMPARE(items.size(), kRecentFileLimit);
    QVERIFY(window->mnuRecent()->isEnabled());
    // Each item's text is an ampersand mnemonic for its position, "&1 " for the first, followed by
    // the path. The item's data holds the bare path.
    QCOMPARE(items[0]->text(), "&1 " + before[0]);
    QCOMPARE(items[7]->data().toString(), before[7]);
    // Choosing an item opens its file.
    items[3]->trigger();
    QCOMPARE(window->document().fileName(), before[3]);
    QCOMPARE(window->recentFiles().first(), before[3]);
}

void LayoutSettingsTest::recentFileThatIsGoneIsReportedAndDropped() {
    const QString kept = dir.filePath("kept.85");
    const QString gone = dir.filePath("gone.85");
    QVERIFY(WriteFile(kept, "NOP\r\n"));
    QVERIFY(WriteFile(gone, "HLT\r\n"));
    // The window starts with kept open. The two opens then leave kept first and gone second, so
    // menu item 1 is gone.
    startWindow(kept);
    QVERIFY(window->document().OpenFile(gone));
    QVERIFY(window->document().OpenFile(kept));
    // The file is deleted only after it has entered the list, as a file removed between sessions
    // would be.
    QVERIFY(QFile::remove(gone));

    // Opening the missing file shows exactly one warning naming its path. It removes the entry
    // from the list and the menu and leaves the current document alone.
    window->mnuRecent()->actions().at(1)->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, QMessageBox::Warning);
    QVERIFY(messages[0].text.contains(gone));
    QCOMPARE(window->recentFiles(), QStringList{kept});
    QCOMPARE(window->mnuRecent()->actions().size(), 1);
    // The open program is untouched.
    QCOMPARE(window->document().fileName(), kept);
    // The file was written with CR LF, but the editor shows a single line break.
    QCOMPARE(window->txtCode()->toPlainText(), QStringLiteral("NOP\n"));
    // Nor does it come back after a restart.
    closeWindow();
    startWindow();
    // The dropped entry was also removed from the stored list.
    QCOMPARE(window->recentFiles(), QStringList{kept});
}

void LayoutSettingsTest::recentFileAsksToSaveFirst() {
    const QString other = dir.filePath("other.85");
    QVERIFY(WriteFile(other, "HLT\r\n"));
    startWindow();
    // Opening other puts it on the recent list, so item 0 is other. New then replaces the text,
    // and the typing makes it modified.
    QVERIFY(window->document().OpenFile(other));
    window->document().New();
    QTest::keyClicks(window->txtCode(), "MVI A,7");

    // Cancel keeps the text.
    answers << QMessageBox::Cancel;
    window->mnuRecent()->actions().at(0)->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Save changes ?"));
    QCOMPARE(window->txtCode()->toPlainText(), QStringLiteral("MVI A,7"));
    QVERIFY(window->machine().Modified);

    // No opens the file.
    answers << QMessageBox::No;
    // "No" opens the file without saving, replacing the typed text.
    window->mnuRecent()->actions().at(0)->trigger();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(window->document().fileName(), other);
    QCOMPARE(window->txtCode()->toPlainText(), QStringLiteral("HLT\n"));
}

void LayoutSettingsTest::lastFolderIsWhereTheDialogsStart() {
    // A second temporary folder, so the folder the dialogs start in can be told apart from dir.
    QTemporaryDir folder;
    const QString path = folder.filePath("prog.85");
    QVERIFY(WriteFile(path, "HLT\r\n"));
    startWindow();
    chosenFiles << path;
    window->document().Open();
    QCOMPARE(window->document().fileName(), path);
    // dialogs records every file dialog shown, together with the folder it started in.
    QCOMPARE(dialogs.size(), 1);
    // The first dialog of all leaves the folder to the desktop.
    QVERIFY(dialogs[0].folder.isEmpty());
    window->document().Open();
    QCOMPARE(dialogs.size(), 2);
    // Once a file has been opened from folder, the next dialog starts there.
    QCOMPARE(dialogs[1].folder, folder.path());
    closeWindow();

    // The record belongs to the test object and outlives the window, so it is cleared before the
    // second session.
    dialogs.clear();
    startWindow();
    chosenFiles << dir.filePath("elsewhere.85");
    QVERIFY(window->document().SaveAs());
    QCOMPARE(dialogs.size(), 1);
    // The folder survived the restart, and the save dialog uses it too.
    QCOMPARE(dialogs[0].folder, folder.path());
    // A save elsewhere moves it.
    window->document().Open();
    // Saving into dir moved the last folder to dir, so the next open starts there.
    QCOMPARE(dialogs[1].folder, dir.path());
}

void LayoutSettingsTest::simulationWindowKeepsItsPlace() {
    startWindow();
    // Gives the run something to execute, so the run command opens the simulation window.
    window->txtCode()->setPlainText("HLT");
    RunWindow* run = window->frmRun();
    QPoint firstPlace;
    QPoint userPlace;
    // The first run: the window opens centred over the main window, and the user moves it.
    {
        // The callback runs while the simulation window is shown. It records where the window
        // opened and then moves it 61 pixels left and 37 down, as a user dragging it would.
        SimulationCloser user(run, [&] {
            firstPlace = run->pos();
            userPlace = firstPlace + QPoint(-61, 37);
            run->move(userPlace);
        });
        window->mnuRun_Click();
    }
    QVERIFY(!run->isVisible());
    const QPoint centre = window->frameGeometry().center();
    const QPoint runCentre = QRect(firstPlace, run->frameGeometry().size()).center();
    // Centred to the pixel, give or take the rounding of two halves.
    QVERIFY2(qAbs(centre.x() - runCentre.x()) <= 2 && qAbs(centre.y() - runCentre.y()) <= 2,
             qPrintable(QStringLiteral("centred at %1,%2, main window's centre %3,%4")
                            .arg(runCentre.x())
                            .arg(runCentre.y())
                            .arg(centre.x())
                            .arg(centre.y())));

    // The next run opens it where the user left it.
    QPoint secondPlace;
    {
        SimulationCloser user(run, [&] { secondPlace = run->pos(); });
        window->mnuRun_Click();
    }
    // The second run opens at the place the user chose, not centred again.
    QCOMPARE(secondPlace, userPlace);

    // So does the next session.
    closeWindow();
    startWindow();
    window->txtCode()->setPlainText("HLT");
    // The new main window has its own simulation window, so run is fetched again.
    run = window->frmRun();
    QPoint nextSessionPlace;
    {
        SimulationCloser user(run, [&] { nextSessionPlace = run->pos(); });
        window->mnuRun_Click();
    }
    // The place came back from the settings in the new session.
    QCOMPARE(nextSessionPlace, userPlace);
}

void LayoutSettingsTest::simulationPlaceOffEveryScreenIsIgnored() {
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        // Written before the start, at a position far off every screen.
        settings.setValue("simulation/position", "-9000 -9000");
    }
    startWindow();
    window->txtCode()->setPlainText("HLT");
    RunWindow* run = window->frmRun();
    QPoint shownAt;
    {
        SimulationCloser user(run, [&] { shownAt = run->pos(); });
        window->mnuRun_Click();
    }
    // Centred over the main window instead, and nothing is remembered for it.
    const QPoint centre = window->frameGeometry().center();
    const QPoint runCentre = QRect(shownAt, run->frameGeometry().size()).center();
    QVERIFY(qAbs(centre.x() - runCentre.x()) <= 2 && qAbs(centre.y() - runCentre.y()) <= 2);
    // userPosition is false, so the stored place was discarded rather than kept for later runs.
    QVERIFY(!run->userPosition());
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(LayoutSettingsTest)
#include "layout_settings_test.moc"
