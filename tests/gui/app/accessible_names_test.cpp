// Every control a keyboard can reach, in the main window and in each of its windows, carries an
// accessible name, so that a screen reader can say what it is.
#include <memory>

#include <QAbstractButton>
#include <QtTest>

#include "app/about_window.h"
#include "app/main_window.h"
#include "app/readme_window.h"
#include "app/splash_window.h"
#include "run/qt/run_window.h"
#include "views/find_dialog.h"
#include "views/memory_dialogs.h"

using namespace corvane;

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void everyFocusableControlIsNamed();
};

void AccessibleNamesTest::everyFocusableControlIsNamed() {
    MainWindow window;
    window.setMessageHandler([](const MessageRequest&) { return QMessageBox::Ok; });
    QVERIFY(window.StartUp(CORVANE_INSTSET_PATH, QString()));
    // The windows made on first use: all of them are the main window's children.
    const QList<QWidget*> windows = {&window,
                                     window.frmRun(),
                                     window.dlgFind(),
                                     window.dlgMemCols(),
                                     window.dlgFillMem(),
                                     window.dlgCopyMem(),
                                     window.frmAbout(),
                                     window.frmReadme(),
                                     window.frmSplash()};
    QStringList unnamed;
    int checked = 0;
    for (QWidget* top : windows) {
        QVERIFY(top != nullptr);
        QList<QWidget*> controls = top->findChildren<QWidget*>();
        controls.prepend(top);
        for (QWidget* control : controls) {
            if (control->focusPolicy() == Qt::NoFocus || (control->isWindow() && control != top))
                continue;
            ++checked;
            if (control->accessibleName().isEmpty())
                unnamed << QStringLiteral("%1 %2 in %3")
                               .arg(QString::fromLatin1(control->metaObject()->className()),
                                    control->objectName(), top->objectName());
        }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    // The walk reached the controls: the register boxes and flag bits alone are 18.
    QVERIFY(checked > 40);
    window.machine().Modified = false;
}

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
