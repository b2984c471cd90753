#include "shell/windowing/WindowActivation.h"
#include "platform/WaylandActivation.h"
#include "platform/X11Properties.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

namespace {

QString& pendingToken() {
    static QString token;
    return token;
}

bool isMapped(xcb_connection_t* connection, QWidget* window) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window->winId())), nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    free(reply);
    return mapped;
}

bool hasWindowManager(xcb_connection_t* connection, xcb_window_t root) {
    return !property32(connection, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

void activateOnX11(xcb_connection_t* connection, QWidget* window) {
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_window_t root = rootWindow(connection);
    if (root == XCB_WINDOW_NONE)
        return;
    const xcb_timestamp_t now = serverTime(window->screen());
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

// A window manager acts on requests for the windows it manages, and takes a window in
// as it handles its map request; so, as Qt does with its own, the request for a window
// not mapped yet goes out once it is mapped, with the server's time then.
class ActivateWhenMapped : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ActivateWhenMapped(QWidget* window) : QObject(window), m_window(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ActivateWhenMapped() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (m_sent || (event->response_type & ~0x80) != XCB_MAP_NOTIFY ||
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window !=
                xcb_window_t(m_window->winId()))
            return false;
        if (xcb_connection_t* connection = x11Connection())
            activateOnX11(connection, m_window);
        m_sent = true;
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
    bool m_sent = false;
};

} // namespace

void activateWindowNow(QWidget* window) {
    const QString token = std::exchange(pendingToken(), QString());
    if (activateWithToken(window->windowHandle(), token))
        return;
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        window->activateWindow();
        return;
    }
    // Not Qt's request as well: it goes out later, with the time of the program's last
    // event, and lands after the user may have moved on to another window.
    if (isMapped(connection, window))
        activateOnX11(connection, window);
    else if (std::none_of(window->children().cbegin(), window->children().cend(),
                          [](QObject* child) { return dynamic_cast<ActivateWhenMapped*>(child); }))
        new ActivateWhenMapped(window);
}

void setActivationToken(const QString& token) {
    pendingToken() = token;
}
