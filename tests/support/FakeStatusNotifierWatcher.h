#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// org.kde.StatusNotifierWatcher for tests, on a connection of its own to the given bus.
// It keeps the items that register, and has a host once told so.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit FakeStatusNotifierWatcher(const QString& busAddress);
    ~FakeStatusNotifierWatcher() override;

    // Takes the watcher's name; false when that fails.
    bool start(bool withHost);
    // Gives the name up, as a watcher that ends does.
    void stop();
    // A host registers with the watcher, which announces it.
    void registerHost();

    bool isStatusNotifierHostRegistered() const { return m_hasHost; }
    QStringList registeredStatusNotifierItems() const { return m_items; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_connection;
    bool m_hasHost = false;
    QStringList m_items;
};
