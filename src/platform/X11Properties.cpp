/*
 * Gives X11 access through Qt's own xcb connection, which is null on any other platform. Atoms are
 * cached for that connection, and properties are read as lists of 32-bit values. The request and
 * the reply are split so that several requests can be in flight before the first reply is awaited.
 */
#include "platform/X11Properties.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>

xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    // The first screen in the connection's setup gives the root.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_timestamp_t serverTime(QScreen* screen) {
    if (!x11Connection())
        return XCB_CURRENT_TIME;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return XCB_CURRENT_TIME;
    // Qt hands the server time as the pointer value of its "gettimestamp" resource.
    return xcb_timestamp_t(
        reinterpret_cast<quintptr>(native->nativeResourceForScreen("gettimestamp", screen)));
}

void listenOnRoot(xcb_connection_t* connection, uint32_t mask) {
    const xcb_window_t root = rootWindow(connection);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr);
    if (!attributes)
        return;
    // your_event_mask is this client's own mask, so adding bits leaves other clients alone; the
    // change is sent only when a bit is new.
    const uint32_t wanted = attributes->your_event_mask | mask;
    if (wanted != attributes->your_event_mask)
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &wanted);
    free(attributes);
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    // An atom lives as long as the server, so Qt's connection asks for each once: the
    // panel's showing reads a dozen hints, each a round trip more while the user waits.
    static QMutex lock;
    static QHash<QByteArray, xcb_atom_t> known;
    // Only Qt's connection is cached, because atoms belong to one server.
    const bool qts = connection == x11Connection();
    if (qts) {
        const QMutexLocker locked(&lock);
        if (const auto found = known.constFind(name); found != known.cend())
            return *found;
    }
    // The lock is not held over the round trip, so two threads may both ask and insert the same
    // atom. With only_if_exists 0 the server makes the atom if it is new; NONE is not cached and
    // is asked for again.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    if (qts && atom != XCB_ATOM_NONE) {
        const QMutexLocker locked(&lock);
        known.insert(name, atom);
    }
    return atom;
}

QList<quint32> property32(xcb_connection_t* connection, xcb_window_t window, const char* name,
                          xcb_atom_t type) {
    if (internAtom(connection, name) == XCB_ATOM_NONE)
        return {};
    return propertyReply32(connection, askProperty(connection, window, name, type), type);
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window,
                                      const char* name, xcb_atom_t type) {
    // Reads from offset 0 at most 1024 32-bit units (4096 bytes); a longer value is cut off.
    return xcb_get_property(connection, 0, window, internAtom(connection, name), type, 0, 1024);
}

QList<quint32> propertyReply32(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                               xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    free(error);
    QList<quint32> values;
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length comes in bytes, so 12 bytes give 3 values; a reply that is missing or has
        // another format or type gives an empty list.
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}
