/*
 * Serves the updater tests from a local port the system picks. Each accepted socket becomes a
 * child of the server, which keeps it alive until the server is destroyed and lets openConnections
 * find it. Bytes are gathered per socket until a blank line ends the request head; the request is
 * then counted and answered by whatever mode and page are set at that moment, so tests can change
 * them between checks. In Silent mode the request is counted but the socket stays open and
 * unanswered.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A one-page HTTP server on 127.0.0.1 for tests: answers every GET with `body`, or
// streams without end (`Mode::Endless`), or sends a byte now and then for ever
// (`Mode::Trickle`), or never answers (`Mode::Silent`).
class TestHttpServer : public QObject {
public:
    enum class Mode { Page, Endless, Trickle, Silent };

    TestHttpServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { onRead(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString& path = QStringLiteral("/appcast.xml")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // With sendLength false no Content-Length goes out, so the client can find the end only when
    // the connection closes.
    void setPage(const QByteArray& body, int status = 200, bool sendLength = true) {
        m_mode = Mode::Page;
        m_body = body;
        m_status = status;
        m_sendLength = sendLength;
    }
    void setMode(Mode mode) { m_mode = mode; }
    // The length an endless body claims (none when 0).
    void setEndlessLength(qint64 length) { m_endlessLength = length; }
    // Counts completed request heads, including ones left unanswered in Silent mode.
    int requests() const { return m_requests; }
    // Bytes of endless answers the network took so far, and the connections open.
    qint64 endlessBytesSent() const { return m_endlessBytes; }
    // findChildren searches recursively; only sockets still in ConnectedState count, so this falls
    // to 0 once every connection has closed.
    int openConnections() const {
        int open = 0;
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return open;
    }
    // Only the request count is cleared; the endless byte total keeps adding up over all answers
    // of this server.
    void resetRequests() { m_requests = 0; }

private:
    void onRead(QTcpSocket* socket) {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        // A head split over several reads waits here until its closing blank line arrives.
        if (!request.contains("\r\n\r\n"))
            return;
        m_pending.remove(socket);
        ++m_requests;
        if (m_mode == Mode::Silent)
            return;
        if (m_mode == Mode::Endless || m_mode == Mode::Trickle) {
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n";
            if (m_endlessLength > 0)
                head += "Content-Length: " + QByteArray::number(m_endlessLength) + "\r\n";
            // The channel is opened and never closed, so no complete feed ever arrives.
            socket->write(head + "Connection: close\r\n\r\n<rss><channel>");
            // A 64 KiB send buffer keeps the kernel from queueing much, so bytesWritten follows
            // closely what the client has taken.
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
            QObject::connect(socket, &QTcpSocket::bytesWritten, this,
                             [this](qint64 written) { m_endlessBytes += written; });
            QPointer<QTcpSocket> guard(socket);
            if (m_mode == Mode::Trickle) {
                // Parented to the socket, the timer dies with it; one space every 20 ms keeps the
                // connection from ever being idle for long.
                auto* drip = new QTimer(socket);
                QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                drip->start(20);
                return;
            }
            // Held through a shared pointer so the lambda can queue itself again.
            auto pump = std::make_shared<std::function<void()>>();
            *pump = [this, guard, pump] {
                if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                    return;
                // As fast as the client takes it.
                static const QByteArray block(1024 * 1024, ' ');
                // Writes only when less than one block is still pending, so about 2 MiB at most
                // wait per socket however slowly the client reads.
                if (guard->bytesToWrite() < block.size())
                    guard->write(block);
                // Queued instead of looped, so the event loop can deliver reads and signals
                // between blocks; the chain stops once the socket is gone or no longer connected.
                QMetaObject::invokeMethod(guard.data(), *pump, Qt::QueuedConnection);
            };
            (*pump)();
            return;
        }
        // The reason phrase is just X; clients go by the status number.
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: application/xml\r\n";
        if (m_sendLength)
            head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + m_body);
        // Pending data is flushed before the socket closes.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    Mode m_mode = Mode::Page;
    QByteArray m_body;
    int m_status = 200;
    bool m_sendLength = true;
    int m_requests = 0;
    qint64 m_endlessBytes = 0;
    qint64 m_endlessLength = 0;
};
