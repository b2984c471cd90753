#include "shell/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondLaunchAsksTheFirstToReopen();
    void socketLeftByACrashIsTakenOver();
    void strangersAreIgnored();
    void pathIsPerUserInTheRuntimeFolder();

private:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

void TestSingleInstance::secondLaunchAsksTheFirstToReopen() {
    SingleInstance first(path("a.socket"));
    QVERIFY(first.claim());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    SingleInstance second(path("a.socket"));
    QVERIFY(!second.claim());
    QVERIFY(reopened.wait(5000));
    QCOMPARE(reopened.size(), 1);

    // And again: every later launch is a reopen.
    SingleInstance third(path("a.socket"));
    QVERIFY(!third.claim());
    QTRY_COMPARE_WITH_TIMEOUT(reopened.size(), 2, 5000);
}

void TestSingleInstance::socketLeftByACrashIsTakenOver() {
    // A bound socket file with nobody listening, as a killed instance leaves it.
    const QByteArray file = path("stale.socket").toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, file.constData(), sizeof(address.sun_path));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(path("stale.socket")));

    SingleInstance next(path("stale.socket"));
    QVERIFY(next.claim());
    QSignalSpy reopened(&next, &SingleInstance::reopenRequested);
    SingleInstance after(path("stale.socket"));
    QVERIFY(!after.claim());
    QVERIFY(reopened.wait(5000));
}

void TestSingleInstance::strangersAreIgnored() {
    SingleInstance instance(path("b.socket"));
    QVERIFY(instance.claim());
    QSignalSpy reopened(&instance, &SingleInstance::reopenRequested);

    QLocalSocket stranger;
    stranger.connectToServer(path("b.socket"));
    QVERIFY(stranger.waitForConnected(5000));
    stranger.write(QByteArray(100000, 'x') + "\nhello\nreopen"); // no line end on the last
    QVERIFY(stranger.waitForBytesWritten(5000));
    QTRY_VERIFY_WITH_TIMEOUT(stranger.state() == QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(reopened.size(), 0);

    // Still serving the real thing afterwards.
    SingleInstance second(path("b.socket"));
    QVERIFY(!second.claim());
    QVERIFY(reopened.wait(5000));
}

void TestSingleInstance::pathIsPerUserInTheRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(SingleInstance::defaultSocketPath(),
             runtime + QStringLiteral("/brindlequay-%1.socket").arg(getuid()));
}

QTEST_MAIN(TestSingleInstance)
#include "SingleInstanceTest.moc"
