#include "app/desktop_integration.h"

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace corvane {

#ifdef CORVANE_HAVE_XCB
namespace {

// The X server connection when the program runs on X11 (the offscreen platform answers the
// X11 interface too, without a connection).
xcb_connection_t* XcbConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace
#endif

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
    if (xcb_connection_t* connection = XcbConnection()) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return;
    }
#endif
    window.activateWindow();
}

CloseRequestFilter::CloseRequestFilter(std::uint32_t wmProtocolsAtom,
                                       std::uint32_t wmDeleteWindowAtom, Handler onClose)
    : m_wmProtocols(wmProtocolsAtom), m_wmDeleteWindow(wmDeleteWindowAtom),
      m_onClose(std::move(onClose)) {}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* /*result*/) {
#ifdef CORVANE_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as the window manager's are.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != m_wmProtocols ||
        client->data.data32[0] != m_wmDeleteWindow)
        return false;
    return m_onClose(client->window);
#else
    (void)eventType;
    (void)message;
    return false;
#endif
}

#ifdef CORVANE_HAVE_XCB
namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace
#endif

std::unique_ptr<CloseRequestFilter> MakeCloseRequestFilter(CloseRequestFilter::Handler onClose) {
#ifdef CORVANE_HAVE_XCB
    if (xcb_connection_t* connection = XcbConnection()) {
        const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
        if (protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE)
            return std::make_unique<CloseRequestFilter>(protocols, deleteWindow,
                                                        std::move(onClose));
    }
#endif
    (void)onClose;
    return nullptr;
}

} // namespace corvane
