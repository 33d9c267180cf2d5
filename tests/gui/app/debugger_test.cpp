// The debugger's keys in the desktop program: F7 steps back through what the steps did,
// Shift+F8 steps over a call, Ctrl+Shift+F8 steps out of a subroutine and Ctrl+F8 runs to the
// line of the caret; each leaves the program suspended as a step does.
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include "app/main_window.h"
#include "run/qt/run_window.h"
#include "views/code_editor.h"
#include "views/editor_text.h"
#include "views/memory_grid.h"
#include "views/memory_grid_model.h"
#include "views/register_panel.h"
#include "window_driver.h"

using namespace corvane;

namespace {

// Counts the times a window is shown, however briefly.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class DebuggerTest : public QObject, ScriptedUser {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepBackUndoesStepsOneByOne();
    void haltLeavesNothingToStepBackTo();
    void goalKeysStopOnTheirLine_data();
    void goalKeysStopOnTheirLine();
    void f9PausesAGoalRunInAnEndlessLoop();
    void longGoalRunShowsTheWindowAndPauseStopsIt();
    void animationStopsSuspended_data();
    void animationStopsSuspended();
    void terminationDuringAGoalRunQuits();
    void handEditsLeaveNothingToStepBackTo_data();
    void handEditsLeaveNothingToStepBackTo();
    void dumpMarksWhatEachStepChanged();

private:
    void startUp();
    void typeProgram(const QStringList& lines);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses F8 on a program not yet assembled: only the assembly runs, in the simulation
    // window, whose "Close" is clicked.
    void compile();
    QString registerBox(int index) const { return window->frmRegs()->txtReg(index)->text(); }
    QString selectedText() const {
        return QString::fromStdString(ToCrlfText(window->txtCode()->textCursor().selectedText()));
    }
    // The dump's data cells whose `role` is set, as "row,pair value" (model row, pair from 0).
    QStringList dumpMarks(int role) const {
        const MemoryGridModel* model = window->grdMem()->gridModel();
        QStringList marked;
        for (int pair = 0; 2 * pair + 1 < model->columnCount(); ++pair) {
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 2 * pair + 1);
                if (index.data(role).toInt() == 0) continue;
                marked << QStringLiteral("%1,%2 %3")
                              .arg(row)
                              .arg(pair)
                              .arg(role == MemoryGridModel::PointerRole
                                       ? index.data(role).toString()
                                       : index.data(Qt::ToolTipRole).toString());
            }
        }
        return marked;
    }
    QString dumpCell(int modelRow, int pair) const {
        const MemoryGridModel* model = window->grdMem()->gridModel();
        return model->data(model->index(modelRow, 2 * pair + 1)).toString();
    }

    std::unique_ptr<MainWindow> window;
};

void DebuggerTest::init() {
    ClearScript();
    window = std::make_unique<MainWindow>();
    AnswerFor(*window);
}

void DebuggerTest::cleanup() {
    if (window) window->machine().Modified = false;
    window.reset();
}

void DebuggerTest::startUp() {
    QVERIFY(window->StartUp(CORVANE_INSTSET_PATH, QString()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->txtCode()->setFocus();
}

void DebuggerTest::typeProgram(const QStringList& lines) {
    for (const QString& line : lines) {
        QTest::keyClicks(window->txtCode(), line);
        QTest::keyClick(window->txtCode(), Qt::Key_Return);
    }
}

void DebuggerTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    PressInEditor(*window, key, modifiers);
}

void DebuggerTest::compile() {
    SimulationCloser closer(window->frmRun());
    press(Qt::Key_F8);
    QVERIFY(!window->frmRun()->isVisible());
    QVERIFY(!window->machine().NeedsCompile);
}

void DebuggerTest::stepBackUndoesStepsOneByOne() {
    startUp();
    typeProgram({"MVI A,1", "MVI B,2", "STA 2001H", "HLT"});
    compile();
    for (int i = 0; i < 3; ++i) press(Qt::Key_F8);
    QCOMPARE(selectedText(), QString("HLT"));
    QCOMPARE(dumpCell(1, 1), QString("01"));

    // Each F7 goes back one line: the line selected, registers, T-states and the dump as they
    // were before that line ran.
    const struct {
        const char* selected;
        const char* a;
        const char* b;
        const char* tStates;
        const char* stored;
    } backs[] = {{"STA 2001H", "01", "02", "T states : 14", "00"},
                 {"MVI B,2", "01", "00", "T states : 7", "00"},
                 {"MVI A,1", "00", "00", "T states : 0", "00"}};
    for (const auto& back : backs) {
        press(Qt::Key_F7);
        QCOMPARE(selectedText(), QString(back.selected));
        QCOMPARE(registerBox(RegisterPanel::kBoxA), QString(back.a));
        QCOMPARE(registerBox(RegisterPanel::kBoxB), QString(back.b));
        QCOMPARE(window->statusPanelText(2), QString(back.tStates));
        QCOMPARE(dumpCell(1, 1), QString(back.stored));
        QCOMPARE(window->statusPanelText(1), QString("Running in step mode"));
        QVERIFY(window->txtCode()->isReadOnly());
        QVERIFY(window->machine().Running);
        QVERIFY(window->machine().StepMode);
    }
    press(Qt::Key_F7);
    QCOMPARE(window->statusPanelText(1), QString("Nothing to step back to"));
    QCOMPARE(selectedText(), QString("MVI A,1"));

    // Forward again from there, as if nothing had been undone.
    press(Qt::Key_F8);
    QCOMPARE(selectedText(), QString("MVI B,2"));
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString("01"));
    QVERIFY(messages.isEmpty());
}

void DebuggerTest::haltLeavesNothingToStepBackTo() {
    startUp();
    typeProgram({"MVI A,1", "MVI B,2", "HLT"});
    compile();
    press(Qt::Key_F8);
    press(Qt::Key_F9);
    press(Qt::Key_F7);
    QCOMPARE(window->statusPanelText(1), QString("Nothing to step back to"));
    QVERIFY(!window->machine().Running);
    QCOMPARE(registerBox(RegisterPanel::kBoxA), QString("01"));
}

void DebuggerTest::goalKeysStopOnTheirLine_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("stepsBefore");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("c");
    // Lines: 1 LXI, 2 CALL SUB, 3 MVI B, 4 HLT, 5 SUB: MVI A, 6 CALL INNER, 7 RET,
    // 8 INNER: MVI C, 9 RET.
    QTest::newRow("step over the call")
        << int(Qt::Key_F8) << int(Qt::ShiftModifier) << 1 << 0 << "MVI B,2"
        << "05"
        << "07";
    QTest::newRow("step over a plain line steps")
        << int(Qt::Key_F8) << int(Qt::ShiftModifier) << 2 << 0 << "CALL INNER"
        << "05"
        << "00";
    QTest::newRow("step out of the subroutine")
        << int(Qt::Key_F8) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2 << 0 << "MVI B,2"
        << "05"
        << "07";
    QTest::newRow("run to cursor") << int(Qt::Key_F8) << int(Qt::ControlModifier) << 1 << 9 << "RET"
                                   << "05"
                                   << "07";
}

void DebuggerTest::goalKeysStopOnTheirLine() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, stepsBefore);
    QFETCH(int, caretLine);
    QFETCH(QString, selected);
    QFETCH(QString, a);
    QFETCH(QString, c);
    startUp();
    typeProgram({"LXI SP,2000H", "CALL SUB", "MVI B,2", "HLT", "SUB: MVI A,5", "CALL INNER", "RET",
                 "INNER: MVI C,7", "RET"});
    compile();
    const ShowCounter simulationWindow(window->frmRun());
    for (int i = 0; i < stepsBefore; ++i) press(Qt::Key_F8);
    if (caretLine > 0) {
        QTextCursor caret(window->txtCode()->document()->findBlockByNumber(caretLine - 1));
        window->txtCode()->setTextCursor(caret);
    }
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(selectedText(), selected);
    QCOMPARE(registerBox(RegisterPanel::kBoxA), a);
    QCOMPARE(registerBox(RegisterPanel::kBoxC), c);
    QCOMPARE(window->statusPanelText(1), QString("Running in step mode"));
    QVERIFY(window->txtCode()->isReadOnly());
    QVERIFY(window->machine().StepMode);
    // A run this short never shows the simulation window, not even for a moment.
    QCOMPARE(simulationWindow.shows, 0);
    QVERIFY(messages.isEmpty());
}

void DebuggerTest::f9PausesAGoalRunInAnEndlessLoop() {
    startUp();
    typeProgram({"MVI A,1", "LOOP: INR A", "JMP LOOP", "HLT"});
    compile();
    QTextCursor caret(window->txtCode()->document()->findBlockByNumber(3));
    window->txtCode()->setTextCursor(caret);
    // The run yields to the window while it goes; F9 arrives during one of those yields.
    bool pressed = false;
    QTimer::singleShot(100, [this, &pressed] {
        pressed = true;
        press(Qt::Key_F9);
    });
    press(Qt::Key_F8, Qt::ControlModifier);
    QVERIFY(pressed);
    QCOMPARE(window->statusPanelText(1), QString("Execution paused"));
    QVERIFY(window->machine().Running);
    QVERIFY(window->machine().StepMode);
    QVERIFY(window->txtCode()->isReadOnly());
    QVERIFY(selectedText() == "LOOP: INR A" || selectedText() == "JMP LOOP");
    QVERIFY(!window->frmRun()->isVisible());
    // F9 again, outside a run, halts as it always has.
    press(Qt::Key_F9);
    QVERIFY(!window->machine().Running);
}

void DebuggerTest::longGoalRunShowsTheWindowAndPauseStopsIt() {
    startUp();
    typeProgram({"MVI A,1", "LOOP: INR A", "JMP LOOP", "HLT"});
    compile();
    QTextCursor caret(window->txtCode()->document()->findBlockByNumber(3));
    window->txtCode()->setTextCursor(caret);
    // The run outlasts its quiet start: the simulation window opens, and its Pause stops it.
    RunWindow* run = window->frmRun();
    bool paused = false;
    Poller pauser([run, &paused] {
        if (!run->isVisible() || run->btnStop()->text() != "Pause") return false;
        paused = true;
        QTest::mouseClick(run->btnStop(), Qt::LeftButton);
        return true;
    });
    press(Qt::Key_F8, Qt::ControlModifier);
    QVERIFY(paused);
    QVERIFY(!run->isVisible());
    QCOMPARE(window->statusPanelText(1), QString("Execution paused"));
    QVERIFY(window->machine().Running);
    QVERIFY(window->machine().StepMode);
    QVERIFY(window->txtCode()->isReadOnly());
    QVERIFY(selectedText() == "LOOP: INR A" || selectedText() == "JMP LOOP");
    QVERIFY(messages.isEmpty());
}

void DebuggerTest::animationStopsSuspended_data() {
    QTest::addColumn<QString>("stopBy");
    QTest::newRow("Pause button") << "Pause";
    QTest::newRow("F9") << "F9";
    QTest::newRow("Space on the focused button") << "Space";
}

void DebuggerTest::animationStopsSuspended() {
    QFETCH(QString, stopBy);
    startUp();
    typeProgram({"MVI A,1", "LOOP: INR A", "JMP LOOP", "HLT"});
    MachineState& m = window->machine();
    m.AnimationSpeed = kFastestAnimation;
    RunWindow* run = window->frmRun();
    // Every look during the animation finds the line of the next instruction lit.
    int looks = 0;
    bool litRight = true;
    bool spaceOnButton = true;
    Poller stopper([&] {
        if (!run->isVisible() || run->btnStop()->text() != "Pause" || m.History.Size() < 2)
            return false;
        ++looks;
        const CodeLine* code = m.CodeLineAt(m.CurrentLine);
        litRight = litRight && code != nullptr && code->Address == m.PC &&
                   window->txtCode()->textCursor().blockNumber() + 1 == m.CurrentLine;
        if (m.History.Size() < 6) return false;
        if (stopBy == "F9") {
            QTest::keyClick(run, Qt::Key_F9);
        } else if (stopBy == "Space") {
            // The keyboard starts on the window's one button, not on a check box or the speed.
            QWidget* focus = run->focusWidget();
            spaceOnButton = focus == run->btnStop();
            QTest::keyClick(focus != nullptr ? focus : run, Qt::Key_Space);
            if (!spaceOnButton) QTest::mouseClick(run->btnStop(), Qt::LeftButton);
        } else {
            QTest::mouseClick(run->btnStop(), Qt::LeftButton);
        }
        return true;
    });
    press(Qt::Key_F5, Qt::ControlModifier);
    QVERIFY(looks > 0);
    QVERIFY(litRight);
    QVERIFY(spaceOnButton);
    QVERIFY(!run->isVisible());
    QCOMPARE(window->statusPanelText(1), QString("Execution paused"));
    QVERIFY(m.Running);
    QVERIFY(m.StepMode);
    QVERIFY(window->txtCode()->isReadOnly());
    // Suspended as after a step: the next instruction's line selected...
    const QString next = m.CurrentLine == 2 ? "LOOP: INR A" : "JMP LOOP";
    QCOMPARE(selectedText(), next);
    const QString a = registerBox(RegisterPanel::kBoxA);
    // ...and F8 goes on from there, F7 back.
    press(Qt::Key_F8);
    QCOMPARE(selectedText(), QString(next == "JMP LOOP" ? "LOOP: INR A" : "JMP LOOP"));
    press(Qt::Key_F7);
    QCOMPARE(selectedText(), next);
    QCOMPARE(registerBox(RegisterPanel::kBoxA), a);
    QVERIFY(messages.isEmpty());
}

void DebuggerTest::terminationDuringAGoalRunQuits() {
    startUp();
    bool quit = false;
    window->setQuitHandler([&quit] { quit = true; });
    typeProgram({"LOOP: JMP LOOP", "HLT"});
    compile();
    QTextCursor caret(window->txtCode()->document()->findBlockByNumber(1));
    window->txtCode()->setTextCursor(caret);
    // A termination signal arrives while the run yields: the run stops, then the program quits.
    QTimer::singleShot(100, [this] { window->RequestShutdown(false); });
    press(Qt::Key_F8, Qt::ControlModifier);
    QVERIFY(!quit); // not from inside the run
    QTRY_VERIFY(quit);
}

void DebuggerTest::handEditsLeaveNothingToStepBackTo_data() {
    QTest::addColumn<int>("edit");
    QTest::newRow("register box") << 0;
    QTest::newRow("flag bit") << 1;
    QTest::newRow("redraw only") << 2;
}

void DebuggerTest::handEditsLeaveNothingToStepBackTo() {
    QFETCH(int, edit);
    startUp();
    typeProgram({"MVI A,1", "MVI B,2", "HLT"});
    compile();
    press(Qt::Key_F8);
    press(Qt::Key_F8);
    RegisterPanel* panel = window->frmRegs();
    if (edit == 0) {
        QLineEdit* box = panel->txtReg(RegisterPanel::kBoxC);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "7");
    } else if (edit == 1) {
        QTest::mouseClick(panel->lblFlag(0), Qt::LeftButton);
    } else {
        // A redraw rewrites the boxes with the machine's own values: no edit.
        window->frmRegs()->ShowRegisters(false);
    }
    press(Qt::Key_F7);
    if (edit == 2) {
        QCOMPARE(selectedText(), QString("MVI B,2"));
        QCOMPARE(window->statusPanelText(1), QString("Running in step mode"));
    } else {
        QCOMPARE(window->statusPanelText(1), QString("Nothing to step back to"));
        QCOMPARE(registerBox(RegisterPanel::kBoxB), QString("02"));
    }
}

void DebuggerTest::dumpMarksWhatEachStepChanged() {
    startUp();
    typeProgram({"LXI SP,2010H", "LXI H,2000H", "MVI A,3FH", "PUSH PSW", "MOV M,A", "HLT"});
    compile();
    // Assembling left nothing marked; PC stands on the entry.
    QCOMPARE(dumpMarks(MemoryGridModel::ChangedRole), QStringList{});
    for (int i = 0; i < 4; ++i) press(Qt::Key_F8);
    // PUSH PSW wrote A at 200Fh and the flags (zero here) at 200Eh; SP and HL point into the
    // dump's second pair, PC at the MOV.
    QCOMPARE(dumpMarks(MemoryGridModel::ChangedRole), QStringList{"15,1 Was 00"});
    QCOMPARE(dumpMarks(MemoryGridModel::PointerRole), (QStringList{"9,0 1", "0,1 4", "14,1 2"}));
    press(Qt::Key_F8);
    // Only what the last step changed is marked.
    QCOMPARE(dumpMarks(MemoryGridModel::ChangedRole), QStringList{"0,1 HL\nWas 00"});

    // A hand edit of SP moves its mark and clears the change marks.
    QLineEdit* box = window->frmRegs()->txtReg(RegisterPanel::kBoxSP);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "2000");
    QCOMPARE(dumpMarks(MemoryGridModel::ChangedRole), QStringList{});
    QCOMPARE(dumpMarks(MemoryGridModel::PointerRole), (QStringList{"10,0 1", "0,1 6"}));
}

QTEST_MAIN(DebuggerTest)
#include "debugger_test.moc"
