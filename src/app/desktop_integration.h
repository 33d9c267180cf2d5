// What the desktop program needs from the window system beyond what Qt gives every platform:
// getting the keyboard back after a modal window came and went, and hearing the window
// manager's close button while a modal window blocks the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QAbstractNativeEventFilter>

class QWidget;

namespace corvane {

// Makes `window` the window that receives the keyboard when the toolkit believes a hidden
// window still has it (or that none has). Does nothing while the focus is where it belongs.
void ReclaimKeyboard(QWidget& window);

// Qt drops the window manager's close request for a window that a modal window blocks. On X11
// this filter sees the request (a WM_DELETE_WINDOW client message) before Qt does and hands the
// target window's id to `onClose`, which returns true when it has dealt with the request.
class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    using Handler = std::function<bool(std::uint32_t windowId)>;
    CloseRequestFilter(std::uint32_t wmProtocolsAtom, std::uint32_t wmDeleteWindowAtom,
                       Handler onClose);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t m_wmProtocols;
    std::uint32_t m_wmDeleteWindow;
    Handler m_onClose;
};

// The filter for this session's X server, or nothing on another window system.
std::unique_ptr<CloseRequestFilter> MakeCloseRequestFilter(CloseRequestFilter::Handler onClose);

} // namespace corvane
