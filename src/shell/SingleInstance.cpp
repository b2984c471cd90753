#include "shell/SingleInstance.h"

#include "handover/LaunchChannel.h"
#include "platform/Log.h"
#include "platform/store/FileLock.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr qint64 kMaxRequestSize = qint64(LaunchChannel::kMaxRequestSize);
// How long a launch waits for the lock holder to listen and confirm. A holder that has
// just started confirms once its event loop runs, which a busy machine can delay.
constexpr int kHandOverMs = 15000;
// Between two looks at a lock holder that is not listening yet, or going away.
constexpr int kRetryMs = 20;

} // namespace

QString SingleInstance::defaultSocketPath() {
    // The launcher finds the program by the same path.
    return QString::fromStdString(LaunchChannel::defaultSocketPath());
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const LaunchRequest& request) {
    const Claim claim = lockOrHandOver(request);
    if (claim == Claim::instance)
        listen();
    return claim;
}

SingleInstance::Claim SingleInstance::lockOrHandOver(const LaunchRequest& request) {
    const QByteArray socketPath = m_socketPath.toLocal8Bit();
    const QByteArray line = request.encoded();
    const QDeadlineTimer deadline(kHandOverMs);
    for (;;) {
        auto lock = std::make_unique<FileLock>(m_socketPath + QStringLiteral(".lock"));
        if (lock->isHeld()) {
            m_lock = std::move(lock);
            return Claim::instance;
        }
        if (!lock->isTakenElsewhere()) {
            // No lock can be had at all here: run, but say that others cannot reach us.
            printLine(QStringLiteral("Cannot lock ") + lock->path() +
                      QStringLiteral("; later launches start copies of their own"));
            return Claim::instance;
        }
        const LaunchChannel::Delivery delivery = LaunchChannel::deliver(
            socketPath.toStdString(), line.toStdString(), int(deadline.remainingTime()));
        if (delivery == LaunchChannel::Delivery::delivered)
            return Claim::handedOver;
        // The holder is still starting (not listening yet) or is going away (its lock
        // is released once it has gone): look again.
        if (deadline.hasExpired())
            return Claim::unanswered;
        QThread::msleep(kRetryMs);
    }
}

void SingleInstance::listen() {
    if (m_server)
        return;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
    // Whatever is at the path was left by a copy that has gone: it held the lock.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        printLine(QStringLiteral("Cannot listen for other launches: ") + m_server->errorString());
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
        socket->write(LaunchChannel::kTaken.data(), qint64(LaunchChannel::kTaken.size()));
        socket->flush();
        emit requestReceived(*request);
    }
    if (socket->bytesAvailable() > kMaxRequestSize)
        socket->abort();
}
