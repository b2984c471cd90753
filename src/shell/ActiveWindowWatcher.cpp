/*
 * Watches, on X11, the root window's _NET_ACTIVE_WINDOW property and emits otherProgramActivated
 * when it names a window that is not this program's. The constructor subscribes to the root's
 * property changes and installs a native event filter. When the X connection, root or atom is
 * missing, it returns first and no signal is ever emitted. Each matching change re-reads the
 * property through activeWindow before deciding.
 */
#include "shell/ActiveWindowWatcher.h"

#include "platform/X11Properties.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

namespace {

// Checks handle() first, because winId() would create a native window for a QWindow that has none.
bool isOurs(xcb_window_t window) {
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [window](QWindow* ours) {
        return ours->handle() && xcb_window_t(ours->winId()) == window;
    });
}

} // namespace

ActiveWindowWatcher::ActiveWindowWatcher(QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_window_t root = rootWindow(connection);
    m_activeAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    if (root == XCB_WINDOW_NONE || m_activeAtom == XCB_ATOM_NONE)
        return;
    listenOnRoot(connection, XCB_EVENT_MASK_PROPERTY_CHANGE);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ActiveWindowWatcher::~ActiveWindowWatcher() {
    if (m_activeAtom != XCB_ATOM_NONE)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

xcb_window_t ActiveWindowWatcher::activeWindow() const {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return XCB_WINDOW_NONE;
    const QList<quint32> active =
        property32(connection, rootWindow(connection), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.first();
}

bool ActiveWindowWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the bit that marks an event sent by another client.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    // A deleted property is ignored; only a new value counts.
    if (change->atom != m_activeAtom || change->state != XCB_PROPERTY_NEW_VALUE)
        return false;
    // Read now: the event says only that the property changed.
    const xcb_window_t active = activeWindow();
    if (active != XCB_WINDOW_NONE && !isOurs(active))
        emit otherProgramActivated(active);
    // Always lets Qt go on handling the event.
    return false;
}
