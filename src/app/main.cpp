// corvane: the desktop program. The command line may name one program file to open.
#include <QApplication>

#include "app/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    const QStringList arguments = QApplication::arguments();
    corvane::MainWindow window;
    if (!window.StartUp(QCoreApplication::applicationDirPath() + "/InstSet.Dat",
                        arguments.size() > 1 ? arguments.at(1) : QString()))
        return 1;
    return QApplication::exec();
}
