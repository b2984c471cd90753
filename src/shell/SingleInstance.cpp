#include "shell/SingleInstance.h"

#include "platform/Log.h"

#include <QDir>
#include <QLocalSocket>
#include <unistd.h>

namespace {

const QByteArray kReopen = QByteArrayLiteral("reopen\n");
constexpr int kMaxRequestSize = 64;
// Long enough for a busy instance to accept; the kernel queues the connection.
constexpr int kConnectWaitMs = 2000;

} // namespace

QString SingleInstance::defaultSocketPath() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("brindlequay-%1.socket").arg(getuid()));
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
}

bool SingleInstance::claim() {
    if (tellRunningInstance())
        return false;
    // Nobody answered: whatever is at the path is left over from a crash.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath)) {
        // A race with another launch: let the winner have it.
        if (tellRunningInstance())
            return false;
        printLine(QStringLiteral("Cannot listen for other launches: ") + m_server.errorString());
    }
    return true;
}

bool SingleInstance::tellRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectWaitMs))
        return false;
    socket.write(kReopen);
    const bool sent = socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectWaitMs);
    return sent;
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        if (socket->readLine(kMaxRequestSize + 1) != kReopen) {
            socket->abort(); // not one of ours
            return;
        }
        emit reopenRequested();
    }
    if (socket->bytesAvailable() > kMaxRequestSize)
        socket->abort();
}
