#pragma once

#include "shell/LaunchRequest.h"

#include <QObject>
#include <QString>
#include <memory>

class FileLock;
class QLocalServer;
class QLocalSocket;

// One running program per user. A launch first takes a lock beside the socket; whoever
// holds it is the one instance and listens on the socket. A launch that finds the lock
// taken hands its request to the holder over the socket and waits for the holder to
// confirm it. The lock goes with the process, so a crash never blocks the next start,
// and two launches at the same moment cannot both win. Everything up to listening works
// without an application object: a launch that hands over never needs one.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        instance,   // this process is now the one instance
        handedOver, // the running instance took the request
        unanswered, // an instance holds the lock but took nothing in time
    };

    // $XDG_RUNTIME_DIR/brindlequay-<uid>.socket, or in the temporary folder without it.
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Waits (before the event loop runs) until this process is the instance or the
    // instance has confirmed `request`; as the instance, listens.
    Claim claim(const LaunchRequest& request = {});
    // The same without the listening, which needs the application object: the instance
    // calls listen() once it has one.
    Claim lockOrHandOver(const LaunchRequest& request);
    void listen();
    const QString& socketPath() const { return m_socketPath; }

signals:
    // On the main thread, after the launch that sent it was told it arrived.
    void requestReceived(const LaunchRequest& request);

private:
    void readRequest(QLocalSocket* socket);

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<FileLock> m_lock;
};
