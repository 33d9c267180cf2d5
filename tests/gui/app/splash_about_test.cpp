// The splash and the About box: their texts, the splash's placement and every way it goes away,
// and the About box's addresses and system-information launcher, with the desktop's URL opener,
// the program starter and the message box replaced by recorders.
#include <memory>

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/about_window.h"
#include "app/splash_window.h"
#include "app/version.h"
#include "model/machine_state.h"

using namespace corvane;

namespace {

// Looks the label up by object name anywhere under the window; when none exists it returns "<no
// name>" instead of an empty string, so a failed QCOMPARE names the missing label.
QString LabelText(const QWidget& window, const char* name) {
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Finds a descendant of any widget type by object name, or returns null when there is none.
QWidget* Child(const QWidget& window, const char* name) {
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

// True when the label shows a picture with at least one visible pixel.
bool ShowsAPicture(const QWidget& window) {
    // Only the label named imgLogo is examined; a missing label or a null pixmap counts as no
    // picture.
    const auto* logo = window.findChild<QLabel*>(QStringLiteral("imgLogo"));
    if (!logo || logo->pixmap().isNull()) return false;
    // Reading each pixel's alpha means a pixmap that loaded but is fully transparent still fails,
    // so the check proves something visible is drawn, not merely that a pixmap object exists.
    const QImage image = logo->pixmap().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    // Reached when every pixel has alpha 0, including an image of zero width or height.
    return false;
}

// Writes a program file; `executable` decides whether the PATH lookup may find it.
void WriteProgram(const QString& path, bool executable, const QByteArray& body = "#!/bin/sh\n") {
    // The default body is just an interpreter line, enough for a file the search can find and
    // start.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    // Owner read and write are always kept and only ExeOwner varies, so the execute bit is the one
    // difference between a tool and a plain file.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) permissions |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

} // namespace

// Each test gets a fresh machine state and a fresh parent widget holding a splash, built in init
// and torn down in cleanup.
class SplashAboutTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bothWindowsShowNameVersionAndLogo();
    void aboutOkHidesTheBoxForLaterUse();
    void aboutAddressesOpenThroughTheOpener();
    void startSysInfo_data();
    void startSysInfo();
    void startSysInfoStartsTheRealProgramWithoutAShell();
    void splashIsCentredOnTopWithoutAskingForActivation();
    void splashClosesOnUserAction_data();
    void splashClosesOnUserAction();
    void splashStaysThroughStartUpThenClosesOnFocusLoss_data();
    void splashStaysThroughStartUpThenClosesOnFocusLoss();

private:
    // The state the splash is built from; tests flip StartingUp on it to change whether the splash
    // survives losing the focus.
    MachineState m;
    // Stands in for the main window: a plain widget that owns the splash through Qt parenting.
    std::unique_ptr<QWidget> mainWindow;
    SplashWindow* splash = nullptr; // owned by mainWindow
    // Every URL the splash's opener receives, so address clicks are observed without the desktop
    // opening anything.
    QList<QUrl> openedUrls;
};

// StartingUp is set before the splash is built, so every test begins in the start-up phase.
void SplashAboutTest::init() {
    InitMachineState(m);
    m.StartingUp = true;
    mainWindow = std::make_unique<QWidget>();
    mainWindow->setObjectName(QStringLiteral("frmMain"));
    mainWindow->resize(300, 200);
    // Parented to mainWindow, so deleting mainWindow in cleanup deletes the splash too.
    splash = new SplashWindow(m, mainWindow.get());
    openedUrls.clear();
    // The opener is replaced before any click can reach it.
    splash->openUrl = [this](const QUrl& url) { openedUrls << url; };
}

// Resetting mainWindow deletes the splash as its child; clearing the raw pointer keeps it from
// dangling into the next test.
void SplashAboutTest::cleanup() {
    mainWindow.reset();
    splash = nullptr;
}

void SplashAboutTest::bothWindowsShowNameVersionAndLogo() {
    AboutWindow about;
    QCOMPARE(about.objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(splash->objectName(), QStringLiteral("frmSplash"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
    QCOMPARE(LabelText(about, "lblTitle"), QStringLiteral("Corvane"));
    QCOMPARE(LabelText(*splash, "lblProductName"), QStringLiteral("Corvane"));

    // The version must be "Version" and three dot-separated numbers, as in "Version 1.2.3"; the
    // anchors reject any extra text before or after.
    QVERIFY(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$"))
                .match(VersionText())
                .hasMatch());
    QCOMPARE(LabelText(about, "lblVersion"), VersionText());
    // Comparing the two windows' labels with each other as well catches one window drifting from
    // the other.
    QCOMPARE(LabelText(about, "lblVersion"), LabelText(*splash, "lblVersion"));

    QCOMPARE(LabelText(*splash, "lblPlatform"), QStringLiteral("Windows 95/98/NT"));
    QCOMPARE(LabelText(about, "Label1"),
             QStringLiteral("Warning:  Although this program has been tested on a typical Windows "
                            "platform , the developer takes no responsibility of any damage "
                            "caused because of this program on your computer."));
    QCOMPARE(LabelText(about, "Label5"), QStringLiteral("Website :"));
    QCOMPARE(LabelText(about, "Label4"), QStringLiteral("Email :"));
    QCOMPARE(LabelText(about, "lblURL"), LabelText(*splash, "lblURL"));
    // For these two splash labels only that they have some text is checked, not their wording.
    for (const char* name : {"lblLicenseTo", "lblWarning"})
        QVERIFY2(!LabelText(*splash, name).isEmpty(), name);
    QVERIFY(!LabelText(about, "lblDescription").isEmpty());
    QCOMPARE(about.findChild<QPushButton*>("cmdOK")->text(), QStringLiteral("OK"));
    QCOMPARE(about.findChild<QPushButton*>("cmdSysInfo")->text(),
             QStringLiteral("&System Info..."));

    // The logo comes from the library's resource file, which has to be registered first.
    QVERIFY(ShowsAPicture(*splash));
    QVERIFY(ShowsAPicture(about));

    // The splash frame's background must be exactly RGB 255, 255, 240.
    const auto* frame = splash->findChild<QFrame*>(QStringLiteral("fraSplash"));
    QVERIFY(frame);
    QCOMPARE(frame->palette().color(QPalette::Window), QColor(255, 255, 240));
}

// OK must hide the dialog rather than destroy it, so the same object can be shown again.
void SplashAboutTest::aboutOkHidesTheBoxForLaterUse() {
    AboutWindow about;
    QVERIFY(about.isModal());
    // The second round proves the first OK left the object usable, with its title intact.
    for (int round = 0; round < 2; ++round) {
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
    }
}

void SplashAboutTest::aboutAddressesOpenThroughTheOpener() {
    AboutWindow about;
    QList<QUrl> opened;
    about.openUrl = [&](const QUrl& url) { opened << url; };
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    // The website and mail labels hand their addresses to openUrl in click order.
    QTest::mouseClick(Child(about, "lblURL"), Qt::LeftButton);
    QTest::mouseClick(Child(about, "lblMail"), Qt::LeftButton);
    // Label1 holds the warning text; clicking it must open nothing, which is why exactly two URLs
    // are expected below.
    QTest::mouseClick(Child(about, "Label1"), Qt::LeftButton);

    QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://corvane.example.org")),
                                  QUrl(QStringLiteral("mailto:corvane@example.org"))}));
    // Opening an address leaves the box open.
    QVERIFY(about.isVisible());
}

void SplashAboutTest::startSysInfo_data() {
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QStringList>("executables"); // written to the searched folder
    QTest::addColumn<QStringList>("plainFiles");  // written there without execute permission
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("expectedStart"); // file name in the folder, "" for none
    QTest::addColumn<bool>("unavailable");

    // No file exists for any candidate, so nothing is started and the user is told.
    QTest::newRow("no tool on the path") << QStringList{"sysmon-a", "sysmon-b"} << QStringList{}
                                         << QStringList{} << true << "" << true;
    // sysmon-a is absent, so sysmon-b is the first hit; sysmon-c exists too but must not be
    // started, since only one start is expected.
    QTest::newRow("first tool found is started")
        << QStringList{"sysmon-a", "sysmon-b", "sysmon-c"} << QStringList{"sysmon-b", "sysmon-c"}
        << QStringList{} << true << "sysmon-b" << false;
    // sysmon-a exists without execute permission, so it is passed over and sysmon-b is started.
    QTest::newRow("a file that cannot run is not a tool")
        << QStringList{"sysmon-a", "sysmon-b"} << QStringList{"sysmon-b"} << QStringList{"sysmon-a"}
        << true << "sysmon-b" << false;
    // The starter reports failure: the tool is tried once by its full path and the message still
    // appears.
    QTest::newRow("tool found but does not start")
        << QStringList{"sysmon-a"} << QStringList{"sysmon-a"} << QStringList{} << false
        << "sysmon-a" << true;
    // With no candidates, the runnable sysmon-a in the folder is never looked for.
    QTest::newRow("empty candidate list")
        << QStringList{} << QStringList{"sysmon-a"} << QStringList{} << true << "" << true;
}

void SplashAboutTest::startSysInfo() {
    QFETCH(QStringList, candidates);
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, expectedStart);
    QFETCH(bool, unavailable);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& name : executables) WriteProgram(dir.filePath(name), true);
    for (const QString& name : plainFiles) WriteProgram(dir.filePath(name), false);

    AboutWindow about;
    // The search is confined to the temporary folder, so tools installed on the machine cannot be
    // found.
    about.sysInfoCandidates = candidates;
    about.sysInfoSearchPaths = {dir.path()};
    QStringList started;
    // Records the full path instead of launching anything and returns the row's success value.
    about.startProgram = [&](const QString& program) {
        started << program;
        return startSucceeds;
    };
    QStringList messages;
    about.showUnavailable = [&](const QString& text) { messages << text; };

    about.show();
    QTest::mouseClick(about.findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);

    // Either nothing was started or exactly one file was, named by its full path in the folder.
    QCOMPARE(started,
             expectedStart.isEmpty() ? QStringList{} : QStringList{dir.filePath(expectedStart)});
    QCOMPARE(messages, unavailable ? QStringList{"System Information Is Unavailable At This Time"}
                                   : QStringList{});
    // The box stays open whether or not a tool started.
    QVERIFY(about.isVisible());
}

// Uses the real starter, unlike startSysInfo: the script touches a marker beside itself, so the
// marker appearing proves the file ran under its exact name.
void SplashAboutTest::startSysInfoStartsTheRealProgramWithoutAShell() {
    // A name that a shell would split at the blank and cut at the semicolon.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString tool = QStringLiteral("sys info;tool");
    // "$0" is the script's own path, so dirname yields the temporary folder where the marker is
    // expected.
    WriteProgram(dir.filePath(tool), true, "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");

    AboutWindow about;
    about.sysInfoCandidates = {tool};
    about.sysInfoSearchPaths = {dir.path()};
    QStringList messages;
    about.showUnavailable = [&](const QString& text) { messages << text; };
    // Called directly rather than through the button.
    about.StartSysInfo();

    QCOMPARE(messages, QStringList{});
    // The process runs asynchronously, so the marker is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
}

void SplashAboutTest::splashIsCentredOnTopWithoutAskingForActivation() {
    splash->ShowCentered();
    QVERIFY(QTest::qWaitForWindowExposed(splash));

    const QRect screen = splash->screen()->geometry();
    // Worked case: a 1920 by 1080 screen at the origin and a 400 by 300 splash give (760, 390);
    // integer division drops the half pixel of an odd difference.
    QCOMPARE(splash->pos(), QPoint(screen.x() + (screen.width() - splash->width()) / 2,
                                   screen.y() + (screen.height() - splash->height()) / 2));
    QVERIFY(splash->isWindow());
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    // Not modal, so the main window stays usable behind it.
    QVERIFY(!splash->isModal());
    // The offscreen platform activates every window it shows, so only the request is visible.
    QVERIFY(splash->testAttribute(Qt::WA_ShowWithoutActivating));
}

// action is either a child's object name or one of the words "window" and "key"; mainVisible false
// covers a main window that was never shown.
void SplashAboutTest::splashClosesOnUserAction_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("mainVisible");

    QTest::newRow("click on the window") << "window" << true;
    QTest::newRow("click on the frame") << "fraSplash" << true;
    QTest::newRow("click on the logo") << "imgLogo" << true;
    QTest::newRow("click on a text") << "lblVersion" << true;
    QTest::newRow("key press") << "key" << true;
    QTest::newRow("click on the address") << "lblURL" << true;
    // With the main window hidden the splash still hides, but the closed signal must not fire
    // (count 0 below).
    QTest::newRow("click with the main window hidden") << "imgLogo" << false;
}

void SplashAboutTest::splashClosesOnUserAction() {
    QFETCH(QString, action);
    QFETCH(bool, mainVisible);

    // Start-up still running: the user can dismiss the splash all the same.
    if (mainVisible) mainWindow->show();
    splash->ShowCentered();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    // The spy is made after showing, so only the dismissal is counted.
    QSignalSpy closed(splash, &SplashWindow::closed);

    if (action == "key") {
        QTest::keyClick(splash, Qt::Key_Space);
    } else if (action == "window") {
        // A click at the splash's own top-left corner.
        QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(0, 0));
    } else if (action == "fraSplash") {
        // A click 4 pixels inside the frame's corner.
        QTest::mouseClick(Child(*splash, "fraSplash"), Qt::LeftButton, {}, QPoint(4, 4));
    } else {
        // Any other action names a child, clicked at its centre.
        QWidget* target = Child(*splash, action.toLatin1().constData());
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }

    QVERIFY(!splash->isVisible());
    QCOMPARE(closed.count(), mainVisible ? 1 : 0);
    // Only a click on the address opens it, exactly once, and it closes the splash like any other
    // click.
    QCOMPARE(openedUrls,
             action == "lblURL" ? QList<QUrl>{QUrl("https://corvane.example.org")} : QList<QUrl>{});
}

void SplashAboutTest::splashStaysThroughStartUpThenClosesOnFocusLoss_data() {
    QTest::addColumn<bool>("toMainWindow"); // else to another window of the desktop
    QTest::newRow("main window activated") << true;
    QTest::newRow("another window activated") << false;
}

// During start-up the splash survives a focus move; once StartingUp is false, the same move hides
// it and emits closed once.
void SplashAboutTest::splashStaysThroughStartUpThenClosesOnFocusLoss() {
    QFETCH(bool, toMainWindow);
    // A second top-level window to move the focus to.
    QWidget other;
    other.resize(100, 100);
    other.show();
    QWidget* next = toMainWindow ? mainWindow.get() : &other;

    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    splash->ShowCentered();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QSignalSpy closed(splash, &SplashWindow::closed);

    // During start-up the splash survives losing the focus. (QWindow counts the main window as
    // active while its splash is, so the wait is for the application's own active window.)
    splash->activateWindow();
    // Activation is asynchronous, so the active window is polled until it changes.
    QTRY_COMPARE(QApplication::activeWindow(), splash);
    next->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), next);
    QVERIFY(splash->isVisible());
    QCOMPARE(closed.count(), 0);

    // Start-up ends; the splash is reactivated first, so the next focus loss happens with the flag
    // already cleared.
    m.StartingUp = false;
    splash->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), splash);
    QVERIFY(splash->isVisible());
    next->activateWindow();
    QTRY_VERIFY(!splash->isVisible());
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(SplashAboutTest)
#include "splash_about_test.moc"
