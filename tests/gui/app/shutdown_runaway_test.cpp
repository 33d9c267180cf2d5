// Programs that run away, and the program being shut down while one runs: every run ends at its
// next yield or by itself, the main window stays usable, and shutting down exits cleanly.
#include <cstdint>
#include <functional>
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include "app/desktop_integration.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "run/qt/run_window.h"
#include "views/code_editor.h"

#include "poller.h"

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace corvane;

class ShutdownRunawayTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runawaysEndAndLeaveTheWindowUsable_data();
    void runawaysEndAndLeaveTheWindowUsable();
    void warningsDoNotGrowWithTheRun();
    void terminationSignalDuringARunQuits_data();
    void terminationSignalDuringARunQuits();
    void windowManagerCloseDuringARunAsksThenCloses_data();
    void windowManagerCloseDuringARunAsksThenCloses();
    void terminationSignalEndsTheProgramCleanly();
    void terminationSignalEndsEveryModalWait_data();
    void terminationSignalEndsEveryModalWait();
    void terminationSignalEndsTheFatalErrorBox();

private:
    void startWith(const QString& program) {
        QVERIFY(window->StartUp(CORVANE_INSTSET_PATH, QString()));
        if (window->frmSplash()) window->frmSplash()->hide();
        window->txtCode()->setPlainText(program);
        press(Qt::Key_unknown);
    }
    // A key for the main window. The offscreen platform keeps a hidden modal dialog as its
    // focus window, where a window manager would give the focus back; do what it would.
    void press(Qt::Key key) {
        if (QApplication::activeWindow() != window.get())
            QApplication::setActiveWindow(window.get());
        window->txtCode()->setFocus();
        if (key != Qt::Key_unknown) QTest::keyClick(window->txtCode(), key);
    }
    // F5; `duringRun` is called once the run has started and has run a while.
    void runWhile(const std::function<void()>& duringRun) {
        RunWindow* run = window->frmRun();
        bool acted = false;
        Poller poller([&] {
            if (!acted && run->isSimulating() && run->btnStop()->text() == "Pause" &&
                window->machine().TStates > 100000) {
                acted = true;
                duringRun();
            }
            if (run->isVisible() && !run->isSimulating() && run->btnStop()->text() == "Close") {
                run->btnStop()->click();
                return true;
            }
            return false;
        });
        press(Qt::Key_F5);
    }
    QStringList progress() const {
        QStringList lines;
        const QListWidget* list = window->frmRun()->lstProgress();
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }

    std::unique_ptr<MainWindow> window;
    QList<MessageRequest> messages;
};

void ShutdownRunawayTest::init() {
    messages.clear();
    window = std::make_unique<MainWindow>();
    window->setMessageHandler([this](const MessageRequest& request) {
        messages << request;
        return QMessageBox::No;
    });
}

void ShutdownRunawayTest::cleanup() {
    if (window) window->machine().Modified = false;
    window.reset();
}

void ShutdownRunawayTest::runawaysEndAndLeaveTheWindowUsable_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("endless_loop_paused_by_close_box") << "LOOP: INX B\nJMP LOOP\n"
                                                      << "Execution paused";
    // The return addresses run down through all of memory until they overwrite the CALL.
    QTest::newRow("endless_call_recursion")
        << "DEEP: CALL DEEP\n"
        << "Runtime error : Missing HLT. Uncompiled address reached";
    QTest::newRow("jump_into_data") << "JMP 3000H\nHLT\n"
                                    << "Runtime error : Missing HLT. Uncompiled address reached";
}

void ShutdownRunawayTest::runawaysEndAndLeaveTheWindowUsable() {
    QFETCH(QString, program);
    QFETCH(QString, lastLine);
    startWith(program);
    RunWindow* run = window->frmRun();
    // A run still going after 100,000 T-states is stopped with the close box.
    runWhile([run] { run->close(); });
    QCOMPARE(progress().last(), lastLine);
    QVERIFY(!run->isVisible());
    // The main window answers: Halt, then an edit.
    press(Qt::Key_F9);
    QVERIFY(!window->machine().Running);
    QCOMPARE(window->statusPanelText(1), QStringLiteral("Program halted"));
    QVERIFY(!window->txtCode()->isReadOnly());
    // The caret is where the paused line was; type at the start of the program.
    QTest::keyClick(window->txtCode(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(window->txtCode(), "NOP");
    QVERIFY(window->txtCode()->toPlainText().startsWith("NOP"));
}

void ShutdownRunawayTest::warningsDoNotGrowWithTheRun() {
    startWith("LOOP: OUT 01H\nIN 02H\nJMP LOOP\n");
    RunWindow* run = window->frmRun();
    runWhile([run] { run->btnStop()->click(); });
    QCOMPARE(progress(),
             (QStringList{"Compiling code ...", "Compiled successfully",
                          "Running program from address 1000 ...",
                          "Warning : Instruction OUT (D3H) not supported.",
                          "Warning : Instruction IN (DBH) not supported.", "Execution paused"}));
    QVERIFY(window->machine().TStates > 100000);
}

void ShutdownRunawayTest::terminationSignalDuringARunQuits_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qint64>("tStates"); // run this far before the signal
    QTest::newRow("run") << int(Qt::Key_F5) << int(Qt::NoModifier) << qint64(100000);
    // Run to the cursor on the HLT the loop never reaches: the run goes on in the window.
    QTest::newRow("long_goal_run") << int(Qt::Key_F8) << int(Qt::ControlModifier) << qint64(100000);
    QTest::newRow("animation") << int(Qt::Key_F5) << int(Qt::ControlModifier) << qint64(50);
}

void ShutdownRunawayTest::terminationSignalDuringARunQuits() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(qint64, tStates);
    startWith("LOOP: INX B\nJMP LOOP\nHLT");
    window->machine().AnimationSpeed = kFastestAnimation;
    window->txtCode()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window->txtCode(), "; unsaved");
    RunWindow* run = window->frmRun();
    if (key == Qt::Key_F8) {
        // A goal run needs the program assembled: F4, and "Close".
        Poller closer([run] {
            if (!run->isVisible() || run->btnStop()->text() != "Close") return false;
            run->btnStop()->click();
            return true;
        });
        press(Qt::Key_F4);
        QVERIFY(!window->machine().NeedsCompile);
        window->txtCode()->setTextCursor(
            QTextCursor(window->txtCode()->document()->findBlockByNumber(2)));
    }
    bool quit = false;
    window->setQuitHandler([&quit] { quit = true; });
    bool asked = false;
    Poller poller([&] {
        if (run->isSimulating() && window->machine().TStates > tStates) {
            window->RequestShutdown(false);
            asked = true;
            return true;
        }
        return false;
    });
    press(Qt::Key_unknown);
    // Returns once the stopped run has unwound.
    QTest::keyClick(window->txtCode(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(asked);
    QVERIFY(!run->isVisible());
    // Stopped, not ended: the program stays suspended until the program quits.
    QVERIFY(window->machine().Running);
    if (key != Qt::Key_F8) QVERIFY(window->machine().StopRequested); // a goal run clears it
    QTRY_VERIFY(quit);
    QVERIFY(messages.isEmpty()); // a termination signal asks nothing
}

void ShutdownRunawayTest::windowManagerCloseDuringARunAsksThenCloses_data() {
    QTest::addColumn<bool>("running");
    QTest::newRow("during_the_run") << true;
    QTest::newRow("finished_run_still_shown") << false;
}

void ShutdownRunawayTest::windowManagerCloseDuringARunAsksThenCloses() {
#ifndef CORVANE_HAVE_XCB
    QSKIP("the close box is heard through X11 only");
#else
    QFETCH(bool, running);
    startWith(running ? "LOOP: INX B\nJMP LOOP\n" : "MVI A,1\nHLT\n");
    window->txtCode()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window->txtCode(), "; unsaved");
    RunWindow* run = window->frmRun();
    // The close box's message as the window manager sends it, through the filter that sees it
    // before Qt drops it for a window blocked by a modal one.
    constexpr std::uint32_t kProtocols = 301;
    constexpr std::uint32_t kDeleteWindow = 302;
    CloseRequestFilter filter(kProtocols, kDeleteWindow, [this](std::uint32_t id) {
        return window->WindowManagerCloseRequest(id);
    });
    auto closeBox = [&](std::uint32_t atom) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE | 0x80;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window->winId());
        event.type = kProtocols;
        event.data.data32[0] = atom;
        return filter.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    };
    bool taken = false;
    bool otherMessageTaken = true;
    Poller poller([&] {
        const bool waiting = running ? run->isSimulating() && window->machine().TStates > 100000
                                     : run->isVisible() && run->btnStop()->text() == "Close";
        if (!waiting) return false;
        otherMessageTaken = closeBox(kProtocols); // another protocol message is left to Qt
        taken = closeBox(kDeleteWindow);
        return true;
    });
    press(Qt::Key_F5);
    QVERIFY(taken);
    QVERIFY(!otherMessageTaken);
    QTRY_VERIFY(!run->isVisible());
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Save changes ?"));
#endif
}

void ShutdownRunawayTest::terminationSignalEndsTheProgramCleanly() {
    const QString program = QCoreApplication::applicationDirPath() + "/corvane";
    if (!QFileInfo::exists(program)) QSKIP("the corvane program is not built next to the tests");
    QTemporaryDir dir;
    const QString file = dir.filePath("loop.85");
    QFile source(file);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("LOOP: JMP LOOP\r\n");
    source.close();
    QProcess corvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Its settings go to a folder of the test's, never to the user's own.
    environment.insert("XDG_CONFIG_HOME", dir.path());
    corvane.setProcessEnvironment(environment);
    corvane.start(program, {file});
    QVERIFY(corvane.waitForStarted());
    QTest::qWait(700); // let it reach its event loop
    QCOMPARE(corvane.state(), QProcess::Running);
    corvane.terminate(); // SIGTERM
    QVERIFY(corvane.waitForFinished(5000));
    QCOMPARE(corvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(corvane.exitCode(), 0);
}

void ShutdownRunawayTest::terminationSignalEndsEveryModalWait_data() {
    QTest::addColumn<QString>("wait");
    QTest::newRow("message_box") << "message_box";
    QTest::newRow("save_question") << "save_question";
    QTest::newRow("finished_run_in_the_simulation_window") << "finished_run";
}

void ShutdownRunawayTest::terminationSignalEndsEveryModalWait() {
    QFETCH(QString, wait);
    startWith("MVI A,1\nHLT\n");
    // Real message boxes and the program's own way of quitting.
    window->setMessageHandler(ModalMessageHandler(window.get()));
    window->show();
    QTimer::singleShot(0, window.get(), [&] {
        if (wait == "message_box")
            window->ShowMessageBox(
                {QMessageBox::Information, "Corvane", "A message", QMessageBox::Ok});
        if (wait == "save_question") window->close();
        if (wait == "finished_run") window->mnuRun_Click();
    });
    bool signalled = false;
    Poller poller([&] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool waiting = modal != nullptr && (wait != "finished_run" ||
                                                  window->frmRun()->btnStop()->text() == "Close");
        if (!waiting) return false;
        window->RequestShutdown(false); // what SIGTERM and SIGINT do
        signalled = true;
        return true;
    });
    // A program that keeps running is ended by the watchdog with another code.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(signalled);
}

void ShutdownRunawayTest::terminationSignalEndsTheFatalErrorBox() {
    const QString built = QCoreApplication::applicationDirPath() + "/corvane";
    if (!QFileInfo::exists(built)) QSKIP("the corvane program is not built next to the tests");
    // Without InstSet.Dat beside it, the program shows "Fatal error !" and waits.
    QTemporaryDir dir;
    const QString program = dir.filePath("corvane");
    QVERIFY(QFile::copy(built, program));
    QProcess corvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Its settings go to a folder of the test's, never to the user's own.
    environment.insert("XDG_CONFIG_HOME", dir.path());
    corvane.setProcessEnvironment(environment);
    corvane.start(program, {});
    QVERIFY(corvane.waitForStarted());
    QTest::qWait(1000);
    QCOMPARE(corvane.state(), QProcess::Running);
    corvane.terminate(); // SIGTERM
    QVERIFY(corvane.waitForFinished(5000));
    QCOMPARE(corvane.exitStatus(), QProcess::NormalExit);
}

QTEST_MAIN(ShutdownRunawayTest)
#include "shutdown_runaway_test.moc"
