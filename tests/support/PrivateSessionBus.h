#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own, with no service activation, so that nothing on the
// machine answers for a name the test does not own. Killed when this object goes, and by
// the kernel when the test process dies first.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // Makes QDBusConnection::sessionBus() of this process use this bus; call before the
    // first use of the session bus.
    void makeSessionBus() const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
