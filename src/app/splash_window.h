// frmSplash: the window shown while the program starts. It stays on top without taking the
// activation, and goes away on a click, a key press, a click on its web address, or when it
// loses the focus once start-up is over.
#pragma once

#include <functional>

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QFrame;
class QLabel;

namespace corvane {

struct MachineState;

class SplashWindow : public QWidget {
    Q_OBJECT

public:
    // `mainWindow` owns the splash; its activation after start-up closes the splash.
    SplashWindow(MachineState& m, QWidget* mainWindow);

    // Shows the splash centred on the screen, on top of other windows, without activating it.
    void ShowCentered();

    // Opens a web address; QDesktopServices::openUrl unless a test puts its own in.
    std::function<void(const QUrl&)> openUrl;

signals:
    // The splash went away while the main window is visible (the editor should take the focus).
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lblURL_Click();
    // Closes the splash once start-up is over; while it runs the splash stays.
    void CloseUnlessStartingUp();
    void CloseSplash();

    MachineState& m;
    QPointer<QWidget> m_mainWindow;
    QFrame* m_fraSplash = nullptr;
    QLabel* m_lblURL = nullptr;
};

} // namespace corvane
