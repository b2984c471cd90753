#include "platform/StartupNotification.h"

#include "platform/X11Properties.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <cstring>

namespace {

// A window of our own that the messages come from: receivers put a message's pieces
// together per sender window.
xcb_window_t messageWindow(xcb_connection_t* connection, xcb_window_t root) {
    static xcb_window_t window = XCB_WINDOW_NONE;
    if (window == XCB_WINDOW_NONE) {
        window = xcb_generate_id(connection);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    }
    return window;
}

// Quoted as the protocol wants: in double quotes, with backslashes before '"' and '\'.
QByteArray quoted(const QString& value) {
    QByteArray text = value.toUtf8();
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}

// Sends `message` in 20-byte pieces, the first of type _NET_STARTUP_INFO_BEGIN, to
// whoever watches the root window for property changes; the closing nul byte ends it.
void broadcast(const QByteArray& message) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_window_t root = rootWindow(connection);
    if (root == XCB_WINDOW_NONE)
        return;
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    const xcb_window_t from = messageWindow(connection, root);
    const QByteArray text = message + '\0';
    for (qsizetype at = 0; at < text.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + at, size_t(qMin(text.size() - at, 20)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}

} // namespace

namespace StartupNotification {

QString begin(const QString& name) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return {};
    static int launches = 0;
    const xcb_timestamp_t now = serverTime();
    const QString id = QStringLiteral("%1-%2-%3-%4_TIME%5")
                           .arg(QCoreApplication::applicationName())
                           .arg(QCoreApplication::applicationPid())
                           .arg(QHostInfo::localHostName())
                           .arg(++launches)
                           .arg(now);
    broadcast("new: ID=" + quoted(id) + " NAME=" + quoted(name) + " SCREEN=0");
    return id;
}

void end(const QString& id) {
    if (!id.isEmpty())
        broadcast("remove: ID=" + quoted(id));
}

} // namespace StartupNotification
