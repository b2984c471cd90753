/*
 * Runs a fake file manager on its own bus connection, with its D-Bus handling on a thread of its
 * own. The test's thread changes and reads a State through the setters and getters, while a
 * Service object on that thread answers calls against the same State, so every access takes the
 * State's mutex. The constructor connects, registers the Service at "/" for all subpaths and moves
 * it to the thread; start() then takes the well-known name. While answers is off, calls are held
 * and get no reply until answerHeld() answers them on the Service's thread.
 */
#include "support/FakeFileManager.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutexLocker>

// Shared by the FakeFileManager and its Service on another thread; touch fields only with the
// mutex held.
struct FakeFileManager::State {
    // Mutable so that const readers such as windows() and introspect() can lock it.
    mutable QMutex mutex;
    QList<Window> windows;
    QStringList selection;
    bool listsWindows = true;
    bool listsClosedWindows = false;
    // Closed, gone from the bus, still listed.
    QList<Window> listedClosed;
    // Object paths of the windows closed through close-current-view, in the order they closed.
    QStringList closed;
    QList<ShowItemsCall> shown;
    // While false, incoming messages go to held in arrival order instead of being answered.
    bool answers = true;
    QList<QDBusMessage> held;
};

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
} // namespace

class FakeFileManager::Service : public QDBusVirtualObject {
public:
    explicit Service(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    QString introspect(const QString& path) const override {
        QMutexLocker lock(&m_state->mutex);
        return interfacesAt(path);
    }

    // Returning true for held messages too keeps the bus library from replying on its own, so a
    // held call stays pending on the caller's side.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QMutexLocker lock(&m_state->mutex);
        if (!m_state->answers) {
            m_state->held << message;
            return true;
        }
        answer(message, connection);
        return true;
    }

    void answerHeld(const QDBusConnection& connection) {
        QMutexLocker lock(&m_state->mutex);
        // The held list is emptied by the exchange before answering, so only the calls held so far
        // are answered, in arrival order.
        for (const QDBusMessage& message : std::exchange(m_state->held, {}))
            answer(message, connection);
    }

private:
    // Caller holds the state's mutex.
    void answer(const QDBusMessage& message, const QDBusConnection& connection) {
        // Checks run in order: introspection anywhere, then properties and ShowItems on the
        // service path, then closing a window; anything unmatched gets UnknownMethod.
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        // The bus library answers only for the registered path itself.
        if (message.interface() == u"org.freedesktop.DBus.Introspectable" &&
            member == u"Introspect") {
            connection.send(message.createReply(
                QStringLiteral("<node>%1</node>").arg(interfacesAt(message.path()))));
            return;
        }
        if (message.path() == kPath) {
            if (message.interface() == u"org.freedesktop.DBus.Properties" && member == u"Get" &&
                args.size() == 2 && args[1].toString() == u"OpenWindowsWithLocations" &&
                m_state->listsWindows) {
                QDBusArgument map;
                map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QStringList>());
                for (const Window& window : m_state->windows + m_state->listedClosed) {
                    map.beginMapEntry();
                    map << window.objectPath << window.locations;
                    map.endMapEntry();
                }
                map.endMap();
                // Properties.Get returns a variant, so the map is wrapped in one.
                connection.send(message.createReply(
                    QVariant::fromValue(QDBusVariant(QVariant::fromValue(map)))));
                return;
            }
            // Covers every other property, and OpenWindowsWithLocations itself after
            // setListsWindows(false).
            if (message.interface() == u"org.freedesktop.DBus.Properties") {
                connection.send(message.createErrorReply(QDBusError::UnknownProperty,
                                                         QStringLiteral("No such property")));
                return;
            }
            // The interface is not checked, so a two-argument ShowItems on the service path is
            // recorded under any interface.
            if (member == u"ShowItems" && args.size() == 2) {
                m_state->shown << ShowItemsCall{args[0].toStringList(), args[1].toString()};
                connection.send(message.createReply());
                return;
            }
        }
        if (message.interface() == u"org.gtk.Actions" && member == u"Activate" && !args.isEmpty() &&
            args[0].toString() == u"close-current-view") {
            // Only open windows match; a closed window that is still listed falls through to
            // UnknownMethod.
            for (qsizetype i = 0; i < m_state->windows.size(); ++i) {
                if (m_state->windows[i].objectPath == message.path()) {
                    m_state->closed << message.path();
                    // The copy keeps it in the Get answer while introspection no longer shows it.
                    if (m_state->listsClosedWindows)
                        m_state->listedClosed << m_state->windows[i];
                    m_state->windows.removeAt(i);
                    connection.send(message.createReply());
                    return;
                }
            }
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                 QStringLiteral("Not here: ") + member));
    }

    // Only the open windows exist on the bus.
    QString interfacesAt(const QString& path) const {
        // Unknown paths, closed windows included, give an empty node.
        if (path == kPath)
            return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"/>");
        for (const Window& window : m_state->windows)
            if (window.objectPath == path)
                return QStringLiteral("<interface name=\"org.gtk.Actions\"/>");
        return {};
    }

    std::shared_ptr<State> m_state;
};

// The connection name carries this object's address, so two fakes in one process get separate
// connections.
FakeFileManager::FakeFileManager(const QString& busAddress)
    : m_state(std::make_shared<State>()),
      m_connectionName(QStringLiteral("fake-file-manager-%1").arg(quintptr(this))) {
    m_thread.start();
    QDBusConnection::connectToBus(busAddress, m_connectionName);
    m_service = new Service(m_state);
    QDBusConnection(m_connectionName)
        .registerVirtualObject(QStringLiteral("/"), m_service, QDBusConnection::SubPath);
    // Calls are delivered in the thread the object lives in.
    m_service->moveToThread(&m_thread);
}

// Unregistering first stops new dispatch; the Service is deleted on its own thread by a blocking
// call, which needs the thread still running, so quitting comes last.
FakeFileManager::~FakeFileManager() {
    QDBusConnection connection(m_connectionName);
    connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_connectionName);
    QMetaObject::invokeMethod(
        m_service, [service = m_service] { delete service; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// Fails when another connection already owns the name.
bool FakeFileManager::start() {
    return QDBusConnection(m_connectionName).registerService(kService);
}

// Only the name goes; the object stays registered until destruction.
void FakeFileManager::stop() {
    QDBusConnection(m_connectionName).unregisterService(kService);
}

// Also forgets closed windows and those still listed after closing.
void FakeFileManager::setWindows(const QList<Window>& windows) {
    QMutexLocker lock(&m_state->mutex);
    m_state->windows = windows;
    m_state->listedClosed.clear();
    m_state->closed.clear();
}

// Turning answers back on does not answer calls already held; answerHeld() does that.
void FakeFileManager::setAnswers(bool answers) {
    QMutexLocker lock(&m_state->mutex);
    m_state->answers = answers;
}

// Blocks until the Service thread has answered; the connection is looked up there by name.
void FakeFileManager::answerHeld() {
    QMetaObject::invokeMethod(
        m_service,
        [service = m_service, name = m_connectionName] {
            service->answerHeld(QDBusConnection(name));
        },
        Qt::BlockingQueuedConnection);
}

qsizetype FakeFileManager::heldCalls() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->held.size();
}

void FakeFileManager::setListsClosedWindows(bool lists) {
    QMutexLocker lock(&m_state->mutex);
    m_state->listsClosedWindows = lists;
}

void FakeFileManager::setSelection(const QStringList& uris) {
    QMutexLocker lock(&m_state->mutex);
    m_state->selection = uris;
}

void FakeFileManager::setListsWindows(bool lists) {
    QMutexLocker lock(&m_state->mutex);
    m_state->listsWindows = lists;
}

QList<FakeFileManager::Window> FakeFileManager::windows() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->windows;
}

QStringList FakeFileManager::closedWindows() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->closed;
}

QList<FakeFileManager::ShowItemsCall> FakeFileManager::showItemsCalls() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->shown;
}
