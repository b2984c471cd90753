#include "shell/TrayHostWatcher.h"

#include "platform/X11Properties.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <cstdlib>

namespace {

const QString kStatusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Ample for a host to finish starting once it has registered.
constexpr int kNewHostSettleMs = 1000;

} // namespace

TrayHostWatcher::TrayHostWatcher(QObject* parent) : QObject(parent) {
    watchSessionBus();
    watchX11();
}

TrayHostWatcher::~TrayHostWatcher() {
    if (m_trayAtom != XCB_ATOM_NONE)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayHostWatcher::watchSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Said from the event loop, once the owner has connected to the signal.
        QTimer::singleShot(0, this, &TrayHostWatcher::statusNotifierAnswered);
        return;
    }
    m_busWatcher = new QDBusServiceWatcher(kStatusNotifierWatcher, bus,
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_busWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    m_statusNotifier = false;
                    reportIfMissing();
                } else {
                    askForStatusNotifierHost();
                }
            });
    bus.connect(kStatusNotifierWatcher, kWatcherPath, kStatusNotifierWatcher,
                QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(statusNotifierHostRegistered()));
    askForStatusNotifierHost();
}

// Qt makes a StatusNotifier item only when the watcher already has a host, and
// remembers the answer: a watcher that has just started has none yet.
void TrayHostWatcher::askForStatusNotifierHost() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kStatusNotifierWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kStatusNotifierWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (!reply.isError() && reply.value().variant().toBool() && !m_statusNotifier)
                    statusNotifierHostPresent();
                statusNotifierAnswered();
                call->deleteLater();
            });
}

void TrayHostWatcher::statusNotifierHostRegistered() {
    // A host may register before it reads the watcher's items and listens for new ones
    // (gtk-sni-tray 0.1.8 does): an item that registers in between is never shown.
    QTimer::singleShot(kNewHostSettleMs, this, &TrayHostWatcher::statusNotifierHostPresent);
}

void TrayHostWatcher::statusNotifierHostPresent() {
    m_statusNotifier = true;
    m_missingReported = false;
    emit hostAppeared();
}

void TrayHostWatcher::statusNotifierAnswered() {
    m_statusNotifierAnswered = true;
    reportIfMissing();
}

void TrayHostWatcher::reportIfMissing() {
    if (!m_statusNotifierAnswered || hasHost() || m_missingReported)
        return;
    m_missingReported = true;
    emit hostMissing();
}

void TrayHostWatcher::watchX11() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_window_t root = rootWindow(connection);
    m_managerAtom = internAtom(connection, "MANAGER");
    m_trayAtom = internAtom(connection, "_NET_SYSTEM_TRAY_S0");
    if (root == XCB_WINDOW_NONE || m_managerAtom == XCB_ATOM_NONE || m_trayAtom == XCB_ATOM_NONE) {
        m_trayAtom = XCB_ATOM_NONE;
        return;
    }
    // A tray that starts later says so to the root window's structure listeners.
    listenOnRoot(connection, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);

    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, m_trayAtom), nullptr);
    if (owner && owner->owner != XCB_WINDOW_NONE)
        m_xembed = true;
    free(owner);
}

bool TrayHostWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type == m_managerAtom && client->format == 32 &&
        client->data.data32[1] == m_trayAtom)
        xembedAppeared();
    return false; // Qt's own tray code listens for it too
}

void TrayHostWatcher::xembedAppeared() {
    m_xembed = true;
    m_missingReported = false;
    emit hostAppeared();
}
