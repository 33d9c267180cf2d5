// The desktop program as a user goes through it: a program typed into the editor, the CPU
// commands pressed as keys, the simulation window answered through its button and check boxes,
// and every message box answered through the main window's message seam.
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/main_window.h"
#include "model/data_files.h"
#include "model/hex_text.h"
#include "run/qt/run_window.h"
#include "views/code_editor.h"
#include "views/editor_text.h"
#include "views/memory_grid.h"
#include "views/memory_grid_model.h"
#include "views/register_panel.h"
#include "window_driver.h"

using namespace corvane;

namespace {

// Copies every item's text in list order, so a whole progress log can be compared with one
// QStringList.
QStringList ListLines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

} // namespace

// Each test gets one MainWindow, made in init and released in cleanup. The tests call StartUp
// themselves, so a test can also check a start that fails. The scripted user supplies the queued
// answers and records every message box in messages.
class MainWindowFlows : public QObject, ScriptedUser {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void compileErrorSelectsTheOffendingLine_data();
    void compileErrorSelectsTheOffendingLine();
    void errorMarkStaysUntilTheProgramAssembles();
    void runToHaltShowsTheFinalMachine();
    void pauseInAnEndlessLoopThenResume();
    void breakpointStopsAndTheWindowHidesItself();
    void stepAfterAnEditOnlyAssemblesThenStepsToTheEnd();
    void nothingToExecute();
    void monitoringOnAndOffDuringARun();
    void missingInstructionSetEndsStartUp();
    void instructionSetFromTheFirstPlaceThatHasIt_data();
    void instructionSetFromTheFirstPlaceThatHasIt();
    void commandLineFileIsOpened_data();
    void commandLineFileIsOpened();

private:
    void startUp(const QString& commandLineFile = QString());
    void typeProgram(const QStringList& lines);
    void press(Qt::Key key);
    // Presses `key`, clicking "Close" in the simulation window once it shows that caption.
    void pressAndClose(Qt::Key key);
    // The lines of the simulation window's progress list, from top to bottom.
    QStringList progress() const { return ListLines(window->frmRun()->lstProgress()); }
    QString dumpCell(int modelRow, int pair) const;
    // The text of one box in the register panel, such as "C3" for A or "100B" for PC.
    QString registerBox(int index) const { return window->frmRegs()->txtReg(index)->text(); }
    // The selection with its line breaks turned into CR LF by ToCrlfText. The selections compared
    // here are all single lines.
    QString selectedText() const {
        return QString::fromStdString(ToCrlfText(window->txtCode()->textCursor().selectedText()));
    }

    std::unique_ptr<MainWindow> window;
};

void MainWindowFlows::init() {
    ClearScript();
    // A fresh window for every test, made before any StartUp.
    window = std::make_unique<MainWindow>();
    // Bound before StartUp, so a box that StartUp itself shows is recorded.
    // missingInstructionSetEndsStartUp checks exactly that.
    AnswerFor(*window);
}

void MainWindowFlows::cleanup() { window.reset(); }

void MainWindowFlows::startUp(const QString& commandLineFile) {
    // CORVANE_INSTSET_PATH names the instruction set file that every test except the
    // instruction-set ones starts from.
    QVERIFY(window->StartUp(CORVANE_INSTSET_PATH, commandLineFile));
    window->activateWindow();
    // The window must be the active one, and the editor must hold the focus, before the command
    // keys are pressed as a user would press them.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->txtCode()->setFocus();
}

void MainWindowFlows::typeProgram(const QStringList& lines) {
    for (const QString& line : lines) {
        QTest::keyClicks(window->txtCode(), line);
        // Every line ends with Return, so the editor text always ends with a line break, as the
        // expected texts below assume.
        QTest::keyClick(window->txtCode(), Qt::Key_Return);
    }
}

void MainWindowFlows::press(Qt::Key key) { PressInEditor(*window, key); }

void MainWindowFlows::pressAndClose(Qt::Key key) {
    // The closer exists before the key is pressed, because the simulation window opens and runs
    // during the press. The QVERIFY afterwards checks that it was closed.
    SimulationCloser closer(window->frmRun());
    press(key);
    QVERIFY(!window->frmRun()->isVisible());
}

QString MainWindowFlows::dumpCell(int modelRow, int pair) const {
    const MemoryGridModel* model = window->grdMem()->gridModel();
    // Column 2 × pair + 1 is the value column of a dump column, and column 2 × pair holds its
    // address. In the checks below, row r of a pair reads the byte at that column's address plus
    // r. With the columns at 1000, 2000 and 3000, dumpCell(3, 2) is the byte at 3003.
    return model->data(model->index(modelRow, 2 * pair + 1)).toString();
}

void MainWindowFlows::compileErrorSelectsTheOffendingLine_data() {
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("selected");
    // Each row gives the program, the error reported and the line that must end up selected. For a
    // duplicate label, the selected line is the second definition.
    QTest::newRow("bad mnemonic") << QStringList{"MVI A,5", "FOO B", "HLT"} << "Invalid Mnemonic"
                                  << "FOO B";
    QTest::newRow("duplicate label")
        << QStringList{"START: MVI A,5", "START: HLT"} << "Duplicate label"
        << "START: HLT";
    // An unknown label selects its line up to, not including, the line break.
    QTest::newRow("unknown label")
        << QStringList{"MVI A,5", "JMP NOWHERE", "HLT"} << "Unknown label"
        << "JMP NOWHERE";
}

void MainWindowFlows::compileErrorSelectsTheOffendingLine() {
    QFETCH(QStringList, program);
    QFETCH(QString, error);
    QFETCH(QString, selected);
    startUp();
    typeProgram(program);

    // F4 only assembles. The failure ends with a prompt to press Close, after which the offending
    // line is selected.
    pressAndClose(Qt::Key_F4);

    QCOMPARE(progress(), (QStringList{"Compiling code ...", "Compiler error : " + error,
                                      "Press 'Close' to see the line containing the error"}));
    // Panel 1 of the status bar repeats the error shown in the progress list.
    QCOMPARE(window->statusPanelText(1), "Compiler error : " + error);
    QCOMPARE(selectedText(), selected);
    QVERIFY(!window->machine().Running);
    // The rejected line is marked, with the error as its tooltip.
    QCOMPARE(window->txtCode()->errorLine(), program.indexOf(selected));
    QCOMPARE(window->txtCode()->errorMessage(), error);

    // Run assembles again, fails the same way and runs nothing.
    pressAndClose(Qt::Key_F5);
    QCOMPARE(progress().last(), QString("Press 'Close' to see the line containing the error"));
    QCOMPARE(selectedText(), selected);
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString("00"));

    // Typing the fix replaces the line's text and nothing of the next line.
    QTest::keyClicks(window->txtCode(), "NOP");
    // fixed rebuilds the text that typeProgram typed, with NOP in place of the selected line,
    // joined by '\n' and ending with the final break.
    QStringList fixed = program;
    fixed[program.indexOf(selected)] = "NOP";
    QCOMPARE(window->txtCode()->toPlainText(), fixed.join('\n') + '\n');
    // Editing the marked line clears the mark.
    QCOMPARE(window->txtCode()->errorLine(), -1);
}

void MainWindowFlows::errorMarkStaysUntilTheProgramAssembles() {
    startUp();
    typeProgram({"START: MVI A,5", "START: HLT"});
    pressAndClose(Qt::Key_F4);
    QCOMPARE(window->txtCode()->errorLine(), 1);
    QCOMPARE(window->txtCode()->errorMessage(), QString("Duplicate label"));

    // Renaming the first label edits another line: the mark stays where it was.
    QTest::keyClick(window->txtCode(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i) QTest::keyClick(window->txtCode(), Qt::Key_Delete);
    QTest::keyClicks(window->txtCode(), "BEGIN");
    QCOMPARE(window->txtCode()->errorLine(), 1);

    // The program now assembles, and the mark goes.
    pressAndClose(Qt::Key_F4);
    QCOMPARE(progress(), (QStringList{"Compiling code ...", "Compiled successfully"}));
    QCOMPARE(window->txtCode()->errorLine(), -1);
    QCOMPARE(window->txtCode()->errorMessage(), QString());
}

void MainWindowFlows::runToHaltShowsTheFinalMachine() {
    startUp();
    QCOMPARE(window->statusPanelText(2), QString("Program not running"));
    // 7 + 13 + 7 + 13 + 5 T-states.
    typeProgram({"MVI A,5", "STA 2000H", "MVI A,0C3H", "STA 3003H", "HLT"});

    // F5 assembles the program and runs it to HLT.
    pressAndClose(Qt::Key_F5);

    QCOMPARE(progress(),
             (QStringList{"Compiling code ...", "Compiled successfully",
                          "Running program from address 1000 ...", "Execution finished"}));
    QCOMPARE(window->statusPanelText(1), QString("Execution finished"));
    // 45 T-states is the sum given in the comment above the program.
    QCOMPARE(window->statusPanelText(2), QString("T states : 45"));
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString("C3"));
    // The code starts at 1000 and takes 11 bytes: two 2-byte MVIs, two 3-byte STAs and the 1-byte
    // HLT. PC therefore ends at 100B.
    QCOMPARE(registerBox(RegisterPanel::kBoxPC), QString("100B"));
    // Pair 1, row 0 is address 2000, which received 05. Pair 2, row 3 is address 3003, which
    // received C3.
    QCOMPARE(dumpCell(0, 1), QString("05"));
    QCOMPARE(dumpCell(3, 2), QString("C3"));
    // A finished run leaves the editor writable.
    QVERIFY(!window->txtCode()->isReadOnly());

    // The unchanged program runs again without being assembled.
    pressAndClose(Qt::Key_F5);
    QCOMPARE(progress(),
             (QStringList{"Running program from address 1000 ...", "Execution finished"}));
    QCOMPARE(window->statusPanelText(2), QString("T states : 45"));

    // An edit makes the next run assemble again.
    QTest::keyClick(window->txtCode(), Qt::Key_End, Qt::ControlModifier);
    typeProgram({"; changed"});
    QVERIFY(window->machine().Modified);
    pressAndClose(Qt::Key_F5);
    QCOMPARE(progress().first(), QString("Compiling code ..."));
}

void MainWindowFlows::pauseInAnEndlessLoopThenResume() {
    startUp();
    // INX B and the JMP loop forever, so the HLT is never reached.
    typeProgram({"START: INX B", "JMP START", "HLT"});
    RunWindow* run = window->frmRun();
    MachineState& m = window->machine();

    // The first pause comes from the button, the second from the window's close box, which
    // must act exactly as the button.
    for (const bool useCloseBox : {false, true}) {
        // The counters are read before each run, to show that the run advanced them.
        const std::int64_t tStatesBefore = m.TStates;
        const std::uint16_t bcBefore = m.bc();
        bool paused = false;
        // The callback waits until the run has visibly started, with Pause showing and BC changed,
        // and then pauses it. It clicks Close once the caption has turned to Close, and it returns
        // true only after that last click.
        Poller user([&] {
            if (!run->isVisible()) return false;
            if (!paused && run->btnStop()->text() == "Pause" && m.bc() != bcBefore) {
                if (useCloseBox)
                    run->close();
                else
                    QTest::mouseClick(run->btnStop(), Qt::LeftButton);
                paused = true;
                return false;
            }
            if (paused && run->btnStop()->text() == "Close") {
                QTest::mouseClick(run->btnStop(), Qt::LeftButton);
                return true;
            }
            return false;
        });
        // Read before the press. On the second pass this is where the first pause stopped, which
        // is the address the resume message must name.
        const QString resumeFrom = QString::fromStdString(HexPad(m.PC, 4));
        press(Qt::Key_F5);
        QVERIFY(!run->isVisible());

        const QStringList lines = progress();
        QCOMPARE(lines.last(), QString("Execution paused"));
        if (!useCloseBox) {
            QCOMPARE(lines.first(), QString("Compiling code ..."));
            QVERIFY(lines.contains("Running program from address 1000 ..."));
        } else {
            // Resumed where the first pause left it, without assembling, counting on.
            QCOMPARE(lines.first(), "Resuming program from address " + resumeFrom + " ...");
            QVERIFY(m.TStates > tStatesBefore);
        }
        QCOMPARE(window->statusPanelText(1), QString("Execution paused"));
        QVERIFY(m.Running);
        QVERIFY(window->txtCode()->isReadOnly());
        // The line of the next instruction is selected.
        const QString expectedLine = m.PC == 0x1000 ? "START: INX B" : "JMP START";
        QCOMPARE(selectedText(), expectedLine);
        QCOMPARE(registerBox(RegisterPanel::kBoxPC), QString::fromStdString(HexPad(m.PC, 4)));
    }

    // F9 ends the paused program and unlocks the editor.
    press(Qt::Key_F9);
    QVERIFY(!m.Running);
    QVERIFY(!window->txtCode()->isReadOnly());
    QCOMPARE(window->statusPanelText(1), QString("Program halted"));
}

void MainWindowFlows::breakpointStopsAndTheWindowHidesItself() {
    startUp();
    typeProgram({";BREAK", "MVI A,1", ";BREAK", "MVI A,2", "HLT"});
    RunWindow* run = window->frmRun();

    // Nothing clicks: the window must close by itself, and give the keyboard back to the editor.
    press(Qt::Key_F5);
    QVERIFY(!run->isVisible());
    // Activation is asynchronous, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QCOMPARE(QApplication::focusWidget(), window->txtCode());
    QCOMPARE(progress().last(), QString("Breakpoint encountered"));
    QCOMPARE(window->statusPanelText(1), QString("Breakpoint encountered - execution paused"));
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString("01"));
    QCOMPARE(selectedText(), QString("MVI A,2"));
    QVERIFY(window->txtCode()->isReadOnly());
    // 7 T-states means only MVI A,1 has run.
    QCOMPARE(window->statusPanelText(2), QString("T states : 7"));

    pressAndClose(Qt::Key_F5);
    QCOMPARE(progress(),
             (QStringList{"Resuming program from address 1002 ...", "Execution finished"}));
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString("02"));
    QCOMPARE(window->statusPanelText(2), QString("T states : 19"));
    QVERIFY(!window->txtCode()->isReadOnly());
}

void MainWindowFlows::stepAfterAnEditOnlyAssemblesThenStepsToTheEnd() {
    startUp();
    typeProgram({"MVI A,1", "MVI B,2", "STA 2001H", "HLT"});
    MachineState& m = window->machine();

    // Because the program was just typed, the first F8 only assembles: there are no T-states and
    // nothing is running.
    pressAndClose(Qt::Key_F8);
    QCOMPARE(progress(), (QStringList{"Compiling code ...", "Compiled successfully"}));
    QVERIFY(window->statusPanelText(1).startsWith("Compile successful"));
    QCOMPARE(window->statusPanelText(2), QString("T states : 0"));
    QVERIFY(!m.Running);
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString("00"));

    // Each row is the state after one more F8: the line selected next, A, B and the running total.
    // For example, the total is 14 = 7 + 7 after both MVIs and 27 after the 13-state STA.
    const struct {
        const char* selected;
        const char* a;
        const char* b;
        const char* tStates;
    } steps[] = {{"MVI B,2", "01", "00", "T states : 7"},
                 {"STA 2001H", "01", "02", "T states : 14"},
                 {"HLT", "01", "02", "T states : 27"}};
    for (const auto& step : steps) {
        press(Qt::Key_F8);
        QCOMPARE(selectedText(), QString(step.selected));
        QCOMPARE(registerBox(RegisterPanel::kBoxA), QString(step.a));
        QCOMPARE(registerBox(RegisterPanel::kBoxB), QString(step.b));
        QCOMPARE(window->statusPanelText(1), QString("Running in step mode"));
        QCOMPARE(window->statusPanelText(2), QString(step.tStates));
        QVERIFY(window->txtCode()->isReadOnly());
        // The lock shows, and a key that would edit says why nothing happens.
        QVERIFY(window->findChild<QLabel*>("staEditorLocked")->isVisibleTo(window.get()));
        const QString before = window->txtCode()->toPlainText();
        // A typed key changes nothing, and panel 1 names Halt (F9) as the way out.
        QTest::keyClicks(window->txtCode(), "X");
        QCOMPARE(window->txtCode()->toPlainText(), before);
        QVERIFY(window->statusPanelText(1).contains("Halt (F9)"));
    }
    // The store was shown in the dump as it happened.
    QCOMPARE(dumpCell(1, 1), QString("01"));
    QVERIFY(messages.isEmpty());

    // The fourth step executes HLT. That makes 27 + 5 = 32 T-states and one halt message, and the
    // editor unlocks.
    press(Qt::Key_F8);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QString("Program halted"));
    QCOMPARE(messages[0].text,
             QString("Execution of the program halted normally (HLT instruction)"));
    QCOMPARE(window->statusPanelText(1), QString("Finished running in step mode"));
    QCOMPARE(window->statusPanelText(2), QString("T states : 32"));
    QVERIFY(!window->txtCode()->isReadOnly());
    QVERIFY(!window->findChild<QLabel*>("staEditorLocked")->isVisibleTo(window.get()));
    QVERIFY(!m.Running);
    QVERIFY(!m.StepMode);
}

void MainWindowFlows::nothingToExecute() {
    startUp();
    // A comment and a label produce no code, so the assembly succeeds with nothing to run.
    typeProgram({"; only a comment", "LABEL1:"});

    pressAndClose(Qt::Key_F5);
    QCOMPARE(progress(),
             (QStringList{"Compiling code ...", "Compiled successfully", "No code to execute !"}));
    QCOMPARE(window->statusPanelText(1), QString("No code to execute !"));

    // F8 reports the same through a message box instead of the simulation window.
    press(Qt::Key_F8);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QString("There is no code to execute !"));
    QCOMPARE(messages[0].title, QString("Corvane"));
    QVERIFY(!window->machine().Running);
}

void MainWindowFlows::monitoringOnAndOffDuringARun() {
    startUp();
    // Each pass increments A and stores it at 2000. Both the A box and the dump cell for 2000
    // change whenever the views follow the run.
    typeProgram({"LOOP: INR A", "STA 2000H", "JMP LOOP"});
    RunWindow* run = window->frmRun();
    MachineState& m = window->machine();

    // The user switches monitoring off, watches the views stay still, switches it on, watches
    // them move, then pauses.
    enum class Phase {
        SwitchOff,
        WatchStill,
        SwitchOn,
        WatchMoving,
        Pause,
        Close
    } phase = Phase::SwitchOff;
    QString frozenA, frozenCell;
    int ticks = 0;
    bool stayedStill = true;
    bool moved = false;
    bool startedWithDefaults = false;
    Poller user([&] {
        if (!run->isVisible() || run->isHidden()) return false;
        switch (phase) {
        case Phase::SwitchOff:
            // Waits until the button reads Pause, which is when the run is under way.
            if (run->btnStop()->text() != "Pause") return false;
            startedWithDefaults =
                run->chkMonitorMem()->isChecked() && !run->chkMonitorReg()->isChecked();
            QTest::mouseClick(run->chkMonitorMem(), Qt::LeftButton, {},
                              QPoint(4, run->chkMonitorMem()->height() / 2));
            // Register monitoring is off by default, so once memory monitoring is off neither view
            // should move. These snapshots are what the still phase compares against.
            frozenA = registerBox(RegisterPanel::kBoxA);
            frozenCell = dumpCell(0, 1);
            phase = Phase::WatchStill;
            return false;
        case Phase::WatchStill:
            stayedStill = stayedStill && registerBox(RegisterPanel::kBoxA) == frozenA &&
                          dumpCell(0, 1) == frozenCell;
            // The views are checked for stillness over five calls.
            if (++ticks == 5) phase = Phase::SwitchOn;
            return false;
        case Phase::SwitchOn:
            QTest::mouseClick(run->chkMonitorMem(), Qt::LeftButton, {},
                              QPoint(4, run->chkMonitorMem()->height() / 2));
            QTest::mouseClick(run->chkMonitorReg(), Qt::LeftButton, {},
                              QPoint(4, run->chkMonitorReg()->height() / 2));
            ticks = 0;
            phase = Phase::WatchMoving;
            return false;
        case Phase::WatchMoving:
            // Both views must have changed at least once. Because A can come round to an earlier
            // value, a single difference is enough.
            moved = moved ||
                    (registerBox(RegisterPanel::kBoxA) != frozenA && dumpCell(0, 1) != frozenCell);
            if (++ticks >= 5 && moved) phase = Phase::Pause;
            // After 400 calls the test moves on to pausing even if nothing moved. The run still
            // ends, and the QVERIFY2 below reports the failure.
            if (ticks > 400) phase = Phase::Pause;
            return false;
        case Phase::Pause:
            QTest::mouseClick(run->btnStop(), Qt::LeftButton);
            phase = Phase::Close;
            return false;
        case Phase::Close:
            if (run->btnStop()->text() != "Close") return false;
            QTest::mouseClick(run->btnStop(), Qt::LeftButton);
            return true;
        }
        return false;
    });
    press(Qt::Key_F5);
    QVERIFY(!run->isVisible());
    QCOMPARE(progress().last(), QString("Execution paused"));
    QVERIFY2(startedWithDefaults, "memory monitoring starts on, register monitoring off");
    QVERIFY2(stayedStill, "views changed while monitoring was off");
    QVERIFY2(moved, "views did not follow the run once monitoring was on");
    QVERIFY(m.MonitorMemory);
    QVERIFY(m.MonitorRegisters);
    // The end of the run shows the final state whatever the monitoring.
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString::fromStdString(HexPad(m.A(), 2)));
    QCOMPARE(dumpCell(0, 1), QString::fromStdString(HexPad(m.Memory[0x2000], 2)));

    // The next simulation starts with the boxes as the user left them; switching both off
    // before a resumed run freezes the views until its end.
    bool checkedBoxes = false;
    // In one call it checks that the boxes were kept, switches both off and presses Pause. It then
    // queues the Close click with a zero timer, so that click comes from the event loop after the
    // current handling has returned.
    Poller second([&] {
        if (!run->isVisible() || run->btnStop()->text() != "Pause") return false;
        checkedBoxes = run->chkMonitorMem()->isChecked() && run->chkMonitorReg()->isChecked();
        run->chkMonitorMem()->click();
        run->chkMonitorReg()->click();
        QTest::mouseClick(run->btnStop(), Qt::LeftButton);
        QTimer::singleShot(0, run, [run] { QTest::mouseClick(run->btnStop(), Qt::LeftButton); });
        return true;
    });
    pressAndClose(Qt::Key_F5);
    QVERIFY(checkedBoxes);
    // The flags follow the boxes that were unchecked during this run.
    QVERIFY(!m.MonitorMemory);
    QVERIFY(!m.MonitorRegisters);
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString::fromStdString(HexPad(m.A(), 2)));
    QCOMPARE(dumpCell(0, 1), QString::fromStdString(HexPad(m.Memory[0x2000], 2)));
}

void MainWindowFlows::missingInstructionSetEndsStartUp() {
    QTemporaryDir empty;
    // An empty folder, so the named file cannot exist.
    const QString path = empty.path() + "/InstSet.Dat";
    QVERIFY(!window->StartUp(path, QString()));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].title, QString("Fatal error !"));
    QVERIFY(messages[0].text.contains(path));
    // A failed start shows one critical box naming the path and never shows the main window.
    QVERIFY(!window->isVisible());
}

void MainWindowFlows::instructionSetFromTheFirstPlaceThatHasIt_data() {
    QTest::addColumn<bool>("besideHasIt");
    QTest::addColumn<bool>("sharedHasIt");
    QTest::newRow("beside the program") << true << false;
    QTest::newRow("in share/corvane") << false << true;
    QTest::newRow("nowhere") << false << false;
}

// main.cpp passes the places of DataFilePlaces: beside the program, then ../share/corvane/.
void MainWindowFlows::instructionSetFromTheFirstPlaceThatHasIt() {
    QFETCH(bool, besideHasIt);
    QFETCH(bool, sharedHasIt);
    QTemporaryDir prefix;
    // A bin folder and a share/corvane folder side by side under one prefix.
    QVERIFY(QDir(prefix.path()).mkpath("bin"));
    QVERIFY(QDir(prefix.path()).mkpath("share/corvane"));
    const QString beside = prefix.path() + "/bin/InstSet.Dat";
    const QString shared = prefix.path() + "/share/corvane/InstSet.Dat";
    if (besideHasIt) QVERIFY(QFile::copy(CORVANE_INSTSET_PATH, beside));
    if (sharedHasIt) QVERIFY(QFile::copy(CORVANE_INSTSET_PATH, shared));

    // DataFilePlaces is given the bin folder and the file name, and StartUp receives the places it
    // returns.
    const bool started = window->StartUp(
        DataFilePlaces((prefix.path() + "/bin").toStdString(), "InstSet.Dat"), QString());
    if (besideHasIt || sharedHasIt) {
        QVERIFY(started);
        QVERIFY(messages.isEmpty());
        QVERIFY(window->isVisible());
    } else {
        QVERIFY(!started);
        QCOMPARE(messages.size(), 1);
        // With neither file present, the message names both places: beside first, then shared.
        QCOMPARE(messages[0].text,
                 QString("Instruction set not found - %1 or %2").arg(beside, shared));
        QVERIFY(!window->isVisible());
    }
}

void MainWindowFlows::commandLineFileIsOpened_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("expected");
    // Each file reaches the editor with CR LF breaks. A lone CR counts as a break, so "\r\r"
    // becomes two, and no break is added at the end.
    QTest::newRow("CR LF") << QByteArray("MVI A,1\r\nHLT\r\n") << false << "MVI A,1\r\nHLT\r\n";
    QTest::newRow("LF, quoted") << QByteArray("MVI A,1\nHLT\n") << true << "MVI A,1\r\nHLT\r\n";
    QTest::newRow("CR, no final break")
        << QByteArray("MVI A,1\r\rHLT") << false << "MVI A,1\r\n\r\nHLT";
}

void MainWindowFlows::commandLineFileIsOpened() {
    QFETCH(QByteArray, content);
    QFETCH(bool, quoted);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The path contains a space. The quoted row wraps it in double quotes, which StartUp has to
    // strip to find the file.
    const QString path = dir.path() + "/with blank.85";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    startUp(quoted ? '"' + path + '"' : path);
    QVERIFY(messages.isEmpty());
    // The title shows the path without the quotes.
    QCOMPARE(window->windowTitle(), "Corvane - [" + path + "]");
    QCOMPARE(QString::fromStdString(window->txtCode()->crlfText()), expected);
    // Opening the file leaves it unmodified.
    QVERIFY(!window->machine().Modified);

    // A file that cannot be read is reported and changes nothing.
    QVERIFY(!window->document().OpenFile(dir.path() + "/missing.85"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(window->windowTitle(), "Corvane - [" + path + "]");
    QCOMPARE(QString::fromStdString(window->txtCode()->crlfText()), expected);
}

// QTEST_MAIN supplies main(). The .moc include builds the meta-object code for the Q_OBJECT class
// declared in this file.
QTEST_MAIN(MainWindowFlows)
#include "main_window_flows_test.moc"
