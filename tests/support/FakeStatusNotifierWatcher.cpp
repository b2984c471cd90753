/*
 * Exports this object as the watcher on its own named connection, with its slots, signals and
 * properties going onto the bus. Registering an item or a host records it and emits the matching
 * signal.
 */
#include "support/FakeStatusNotifierWatcher.h"

namespace {

const QString kName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const QString& busAddress)
    : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-sni-watcher"))) {}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
    stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-sni-watcher"));
}

// The object is registered before the name, so a caller that sees the name can reach the path;
// either failure returns false.
bool FakeStatusNotifierWatcher::start(bool withHost) {
    m_hasHost = withHost;
    return m_connection.registerObject(kPath, this, QDBusConnection::ExportAllContents) &&
           m_connection.registerService(kName);
}

// Clears the items and the host, so a later start() begins empty.
void FakeStatusNotifierWatcher::stop() {
    m_connection.unregisterService(kName);
    m_connection.unregisterObject(kPath);
    m_hasHost = false;
    m_items.clear();
}

void FakeStatusNotifierWatcher::registerHost() {
    RegisterStatusNotifierHost(QStringLiteral("org.kde.StatusNotifierHost-test"));
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    m_items << service;
    emit StatusNotifierItemRegistered(service);
}

// The service name is ignored; any host registration sets the flag.
void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {
    m_hasHost = true;
    emit StatusNotifierHostRegistered();
}
