#include "shell/windowing/ElsewhereWatcher.h"

#include "platform/X11Properties.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <xcb/xinput.h>

namespace {

bool isOurs(xcb_window_t window) {
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [window](QWindow* ours) {
        return ours->handle() && xcb_window_t(ours->winId()) == window;
    });
}

// The server's keyboard focus is on one of our windows. Qt tells its windows of a focus
// it got only once it has read the events queued before, where the first keys typed
// after the hotkey may be.
bool keyboardWithUs(xcb_connection_t* connection) {
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!focus)
        return false;
    const bool ours = isOurs(focus->focus);
    free(focus);
    return ours;
}

bool pointerOver(xcb_connection_t* connection, const QWidget& window) {
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, rootWindow(connection)), nullptr);
    if (!pointer)
        return false;
    // The server counts in device pixels, the window's geometry in Qt's.
    const qreal ratio = window.devicePixelRatioF();
    const QPoint at(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
    free(pointer);
    return window.frameGeometry().contains(at);
}

} // namespace

ElsewhereWatcher::ElsewhereWatcher(QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || rootWindow(connection) == XCB_WINDOW_NONE)
        return;
    m_activeAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    listenOnRoot(connection, XCB_EVENT_MASK_PROPERTY_CHANGE);
    // Qt has asked for the input extension's version 2 on this connection already.
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
    if (input && input->present)
        m_inputOpcode = input->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ElsewhereWatcher::~ElsewhereWatcher() {
    if (m_activeAtom != XCB_ATOM_NONE)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void ElsewhereWatcher::watch(QWidget* window) {
    if (m_activeAtom == XCB_ATOM_NONE)
        return;
    m_window = window;
    m_activeBefore = activeWindow();
    m_shownAt = serverTime(window->screen());
    selectPresses(true);
}

void ElsewhereWatcher::stop() {
    if (!m_window)
        return;
    m_window.clear();
    selectPresses(false);
}

xcb_window_t ElsewhereWatcher::activeWindow() const {
    xcb_connection_t* connection = x11Connection();
    const QList<quint32> active =
        property32(connection, rootWindow(connection), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.first();
}

// Raw presses reach the root window whichever window the user gives them to; they are
// asked for only while the window is shown without the keyboard.
void ElsewhereWatcher::selectPresses(bool on) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !m_inputOpcode)
        return;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS)
              : 0u};
    xcb_input_xi_select_events(connection, rootWindow(connection), 1, &mask.head);
    xcb_flush(connection);
}

bool ElsewhereWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->atom == m_activeAtom && change->state == XCB_PROPERTY_NEW_VALUE)
            activeWindowChanged();
    } else if (type == XCB_GE_GENERIC && m_inputOpcode) {
        const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
        if (generic->extension != m_inputOpcode)
            return false;
        if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS)
            pressed(static_cast<const xcb_input_raw_key_press_event_t*>(message)->time, false);
        else if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS)
            pressed(static_cast<const xcb_input_raw_button_press_event_t*>(message)->time, true);
    }
    return false; // Qt's own handling goes on
}

void ElsewhereWatcher::activeWindowChanged() {
    // Read now: the event says only that the property changed, and a change from before
    // the window showed may still have been queued.
    const xcb_window_t active = activeWindow();
    if (active != XCB_WINDOW_NONE && active != m_activeBefore && !isOurs(active))
        emit userTurnedElsewhere();
}

void ElsewhereWatcher::pressed(xcb_timestamp_t time, bool button) {
    // The keys of the hotkey that showed the window went down before it did.
    if (m_shownAt != XCB_CURRENT_TIME && qint32(time - m_shownAt) < 0)
        return;
    if (m_window->isActiveWindow() || keyboardWithUs(x11Connection()))
        return;
    if (button && pointerOver(x11Connection(), *m_window))
        return; // a click on the window itself gives it the keyboard
    emit userTurnedElsewhere();
}
