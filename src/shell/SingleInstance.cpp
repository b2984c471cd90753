#include "shell/SingleInstance.h"

#include "platform/FileLock.h"
#include "platform/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace {

const QByteArray kTaken = QByteArrayLiteral("ok\n");
constexpr int kMaxRequestSize = 64;
// How long a launch waits for the lock holder to listen and confirm. A holder that has
// just started confirms once its event loop runs, which a busy machine can delay.
constexpr int kHandOverMs = 15000;
// Between two looks at a lock holder that is not listening yet, or going away.
constexpr int kRetryMs = 20;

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

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const LaunchRequest& request) {
    const QDeadlineTimer deadline(kHandOverMs);
    for (;;) {
        auto lock = std::make_unique<FileLock>(m_socketPath + QStringLiteral(".lock"));
        if (lock->isHeld()) {
            m_lock = std::move(lock);
            listen();
            return Claim::instance;
        }
        if (!lock->isTakenElsewhere()) {
            // No lock can be had at all here: run, but say that others cannot reach us.
            printLine(QStringLiteral("Cannot lock ") + lock->path() +
                      QStringLiteral("; later launches start copies of their own"));
            return Claim::instance;
        }
        const Delivery delivery = deliver(request, int(deadline.remainingTime()));
        if (delivery == Delivery::delivered)
            return Claim::handedOver;
        // The holder is still starting (not listening yet) or is going away (its lock
        // is released once it has gone): look again.
        if (deadline.hasExpired())
            return Claim::unanswered;
        QThread::msleep(kRetryMs);
    }
}

void SingleInstance::listen() {
    // Whatever is at the path was left by a copy that has gone: it held the lock.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath))
        printLine(QStringLiteral("Cannot listen for other launches: ") + m_server.errorString());
}

SingleInstance::Delivery SingleInstance::deliver(const LaunchRequest& request, int waitMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(waitMs))
        return Delivery::nobodyListening;
    socket.write(request.encoded());
    if (!socket.waitForBytesWritten(waitMs))
        return Delivery::lost;
    // The holder confirms with one line; a holder that closes first has not taken it.
    while (!socket.canReadLine() && socket.bytesAvailable() <= kMaxRequestSize) {
        if (!socket.waitForReadyRead(waitMs))
            return Delivery::lost;
    }
    return socket.readLine(kMaxRequestSize + 1) == kTaken ? Delivery::delivered : Delivery::lost;
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const std::optional<LaunchRequest> request =
            LaunchRequest::decoded(socket->readLine(kMaxRequestSize + 1));
        if (!request) {
            socket->abort(); // not one of ours
            return;
        }
        // Confirmed before it runs: a quit must not leave the sender waiting.
        socket->write(kTaken);
        socket->flush();
        emit requestReceived(*request);
    }
    if (socket->bytesAvailable() > kMaxRequestSize)
        socket->abort();
}
