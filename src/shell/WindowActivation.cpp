#include "shell/WindowActivation.h"
#include "shell/WaylandActivation.h"
#include "shell/X11Properties.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

namespace {

QString& pendingToken() {
    static QString token;
    return token;
}

// The server's time now, from a property change Qt makes and reads back; a window
// manager weighs a request with it against the focus changes before it (a first start
// while GNOME's overview has the keyboard), where "current time" may be refused.
xcb_timestamp_t serverTime(QWidget* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!native || !screen)
        return XCB_CURRENT_TIME;
    return xcb_timestamp_t(
        reinterpret_cast<quintptr>(native->nativeResourceForScreen("gettimestamp", screen)));
}

bool hasWindowManager(xcb_connection_t* connection, xcb_window_t root) {
    return !property32(connection, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

void activateOnX11(xcb_connection_t* connection, QWidget* window) {
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_window_t root = rootWindow(connection);
    if (root == XCB_WINDOW_NONE)
        return;
    const xcb_timestamp_t now = serverTime(window);
    if (hasWindowManager(connection, root)) {
        // Source 2 (a pager or taskbar): the user asked for this window explicitly.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = internAtom(connection, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = now;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // Unchecked: a window that is not viewable yet only earns an ignored error.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, now);
    }
    xcb_flush(connection);
}

} // namespace

void activateWindowNow(QWidget* window) {
    const QString token = std::exchange(pendingToken(), QString());
    if (activateWithToken(window->windowHandle(), token))
        return;
    window->activateWindow();
    if (xcb_connection_t* connection = x11Connection())
        activateOnX11(connection, window);
}

void setActivationToken(const QString& token) {
    pendingToken() = token;
}
