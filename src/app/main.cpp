// corvane: the desktop program. The command line may name one program file to open.
#include <csignal>
#include <cstdio>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QSocketNotifier>

#include "app/main_window.h"
#include "model/data_files.h"

namespace {

// A termination signal is turned into an event of the user-interface thread: the handler only
// writes one byte to a socket that the event loop watches.
int g_signalSockets[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalSockets[0], &byte, 1);
}

void WatchTerminationSignals(corvane::MainWindow& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSockets) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        [[maybe_unused]] const auto read = ::read(g_signalSockets[1], &byte, 1);
        window.RequestShutdown(false);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Answers --help and --version without starting the windows (and so without a display).
// Returns true when the command line asked for one of them.
bool AnsweredInformationOption(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string_view option = argv[1];
    if (option == "--version") {
        std::printf("corvane %d.%d.%d\n", CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR,
                    CORVANE_VERSION_PATCH);
        return true;
    }
    if (option == "--help") {
        std::printf("usage: corvane [FILE.85]\n"
                    "       corvane --help | --version\n"
                    "\n"
                    "Opens the Corvane IDE and simulator for the Intel 8085, with FILE.85 in the\n"
                    "editor when it is given. The instruction set InstSet.Dat is read from the\n"
                    "folder of corvane, or else from ../share/corvane/ relative to it.\n"
                    "\n"
                    "  --help     print this help and exit\n"
                    "  --version  print the version and exit\n");
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (AnsweredInformationOption(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    // The settings live where the desktop keeps every program's (on Linux
    // ~/.config/Corvane/Corvane.conf).
    QApplication::setOrganizationName("Corvane");
    const QStringList arguments = QApplication::arguments();
    corvane::MainWindow window;
    window.setSettings(std::make_unique<QSettings>());
    WatchTerminationSignals(window);
    if (!window.StartUp(corvane::DataFilePlaces(
                            QCoreApplication::applicationDirPath().toStdString(), "InstSet.Dat"),
                        arguments.size() > 1 ? arguments.at(1) : QString()))
        return 1;
    return QApplication::exec();
}
