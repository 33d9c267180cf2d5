// What the window tests do to the main window the way a user does it: keys pressed in the
// editor, and the simulation window closed with its button once it has finished.
#pragma once

#include <functional>
#include <utility>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/main_window.h"
#include "app/message_seam.h"
#include "app/program_document.h"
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

// The user's side of the message boxes and file dialogs: what each showed, in order, and the
// answers given in turn (OK, and Cancel in a file dialog, once a queue is empty).
struct ScriptedUser {
    QList<corvane::MessageRequest> messages;
    QList<QMessageBox::StandardButton> answers;
    QList<corvane::FileDialogRequest> dialogs;
    // An empty name cancels the dialog.
    QStringList chosenFiles;

    void ClearScript() {
        messages.clear();
        answers.clear();
        dialogs.clear();
        chosenFiles.clear();
    }
    // Puts the script in place of `window`'s message boxes and file dialogs.
    void AnswerFor(corvane::MainWindow& window) {
        window.setMessageHandler([this](const corvane::MessageRequest& request) {
            messages << request;
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
        window.setFileDialogHandler([this](const corvane::FileDialogRequest& request) {
            dialogs << request;
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        });
    }
};
