#include "shell/windowing/WindowActivation.h"
#include "platform/WaylandActivation.h"
#include "platform/X11Properties.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <optional>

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

// What the request carries, read from the server when the activation is asked for.
struct Activation {
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    bool throughWindowManager = false;
    // Where the window keeps its user time: Qt gives a shown window one of its own.
    xcb_window_t userTimeWindow = XCB_WINDOW_NONE;
};

Activation prepareActivation(xcb_connection_t* connection, QWidget* window) {
    const xcb_window_t root = rootWindow(connection);
    if (root == XCB_WINDOW_NONE)
        return {serverTime(window->screen())};
    const auto id = xcb_window_t(window->winId());
    const xcb_get_property_cookie_t manager =
        askProperty(connection, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    const xcb_get_property_cookie_t userTime =
        askProperty(connection, id, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
    const bool throughWindowManager =
        !propertyReply32(connection, manager, XCB_ATOM_WINDOW).isEmpty();
    const QList<quint32> userTimeWindow = propertyReply32(connection, userTime, XCB_ATOM_WINDOW);
    return {serverTime(window->screen()), throughWindowManager,
            userTimeWindow.isEmpty() ? id : xcb_window_t(userTimeWindow.first())};
}

void activateOnX11(xcb_connection_t* connection, QWidget* window, const Activation& activation) {
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_window_t root = rootWindow(connection);
    if (root == XCB_WINDOW_NONE)
        return;
    if (activation.throughWindowManager) {
        // Source 2 (a pager or taskbar): the user asked for this window explicitly.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = internAtom(connection, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = activation.time;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        // The request's time is the user's latest with this window. Written too, it has
        // GNOME read the window's hints back at once, which sends the X server the mapping
        // and focus it has just decided then, not after drawing its next frame.
        if (activation.userTimeWindow != XCB_WINDOW_NONE && activation.time != XCB_CURRENT_TIME)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, activation.userTimeWindow,
                                internAtom(connection, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32,
                                1, &activation.time);
    } else {
        // Unchecked: a window that is not viewable yet only earns an ignored error.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, activation.time);
    }
    xcb_flush(connection);
}

// A window manager takes a window in as it handles its map request, and acts on the
// requests about it in the order they came; so the request for a window whose map request
// has gone out goes out at once, behind it. Waiting for the window manager to map the
// window (before its next frame, told only once that frame is drawn) would hand over the
// keyboard a frame or two later. Until the window is mapped, or hidden again, that request
// stands for this showing: a second one would take the keyboard back from wherever the
// user went meanwhile. A window not shown yet gets its request once it is mapped.
class PendingActivation : public QObject, public QAbstractNativeEventFilter {
public:
    PendingActivation(QWidget* window, const Activation& activation, bool sent)
        : QObject(window), m_window(window), m_activation(activation), m_sent(sent) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        window->installEventFilter(this);
    }
    ~PendingActivation() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    void update(const Activation& activation) {
        if (!m_sent)
            m_activation = activation;
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            finish();
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_MAP_NOTIFY ||
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window !=
                xcb_window_t(m_window->winId()))
            return false;
        xcb_connection_t* connection = x11Connection();
        if (!m_sent && !m_finished && connection)
            activateOnX11(connection, m_window, m_activation);
        finish();
        return false;
    }

    // Done with this showing; gone once the event at hand is handled.
    bool finished() const { return m_finished; }

private:
    void finish() {
        m_finished = true;
        deleteLater();
    }

    QWidget* m_window;
    Activation m_activation;
    bool m_sent;
    bool m_finished = false;
};

PendingActivation* pendingFor(QWidget* window) {
    for (QObject* child : window->children())
        if (auto* pending = dynamic_cast<PendingActivation*>(child);
            pending && !pending->finished())
            return pending;
    return nullptr;
}

// `ready`: what the request carries, read before the window was shown; else read now.
void activate(QWidget* window, const std::optional<Activation>& ready) {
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
    const Activation activation = ready ? *ready : prepareActivation(connection, window);
    if (PendingActivation* pending = pendingFor(window)) {
        pending->update(activation);
        return;
    }
    // Shown: Qt has sent the map request.
    if (window->isVisible())
        activateOnX11(connection, window, activation);
    if (!isMapped(connection, window))
        new PendingActivation(window, activation, window->isVisible());
}

} // namespace

void activateWindowNow(QWidget* window) {
    activate(window, std::nullopt);
}

void showActivated(QWidget* window) {
    // Read before the map request goes out: after it, each round trip waits on the window
    // manager taking the window in.
    std::optional<Activation> ready;
    if (xcb_connection_t* connection = x11Connection())
        ready = prepareActivation(connection, window);
    window->show();
    window->raise();
    activate(window, ready);
}

void setActivationToken(const QString& token) {
    pendingToken() = token;
}
