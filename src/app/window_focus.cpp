#include "app/window_focus.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace corvane {

void ReclaimKeyboard(QWidget& window) {
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && focus->isVisible()) {
        if (!window.isActiveWindow() && focus == window.windowHandle()) window.activateWindow();
        return;
    }
#ifdef CORVANE_HAVE_XCB
    // A window that is shown and hidden before the window manager activates it can be left as
    // the X connection's focus window once it is gone: keys then go to the hidden window, and
    // asking the window manager to activate the main window changes nothing, as it is active
    // already. Moving the X input focus away and back makes the server report it afresh.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        const auto id = static_cast<xcb_window_t>(window.winId());
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return;
    }
#endif
    window.activateWindow();
}

} // namespace corvane
