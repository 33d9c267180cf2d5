// What the window tests do to the main window the way a user does it: keys pressed in the
// editor, and the simulation window closed with its button once it has finished.
#pragma once

#include <functional>
#include <utility>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/main_window.h"
#include "poller.h"
#include "run/qt/run_window.h"
#include "views/code_editor.h"

// A key, or a shortcut, pressed with the keyboard in the editor.
inline void PressInEditor(corvane::MainWindow& window, Qt::Key key,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A shortcut only reaches the active window. The offscreen platform keeps a hidden modal
    // dialog as its focus window, where a window manager would give the focus back to the main
    // window; do what the window manager would.
    if (QApplication::activeWindow() != &window) QApplication::setActiveWindow(&window);
    QTest::keyClick(window.txtCode(), key, modifiers);
}

// While it lives, clicks "Close" in the simulation window as soon as the simulation has
// finished; `onFinished` first sees the window as it stands then.
class SimulationCloser {
public:
    explicit SimulationCloser(corvane::RunWindow* run, std::function<void()> onFinished = {})
        : m_poller([run, onFinished = std::move(onFinished)] {
              if (!run->isVisible() || run->btnStop()->text() != "Close") return false;
              if (onFinished) onFinished();
              QTest::mouseClick(run->btnStop(), Qt::LeftButton);
              return true;
          }) {}

private:
    Poller m_poller;
};
