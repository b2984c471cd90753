/*
 * Tests SingleInstance, which claims a socket path and either becomes the serving instance or
 * hands its LaunchRequest to the one already running. Other launches run as separate processes:
 * main starts copies of this executable in its --launch or --vanish mode. The parent steers those
 * copies through a "go" file and reads the state each one reports, line by line, through nextLine.
 * Every socket and go file lives in the shared QTemporaryDir, and each test uses its own socket
 * name except the race test, which reuses one across its trials. vanish shows the other side of
 * the protocol: the lock file next to the socket and a listening QLocalServer.
 */
#include "shell/SingleInstance.h"
#include "platform/store/FileLock.h"

#include <QApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The test program doubles as other launches of the program, each a process of its own:
//   --launch SOCKET GO REQUEST  waits for the file GO, claims SOCKET with REQUEST, prints
//                               what it became; as the instance it then prints each
//                               request it takes, and ends at "quit".
//   --vanish SOCKET             holds the lock and listens, but ends at the first
//                               connection without answering, as a quitting copy does.
namespace {

// Opens the function-static QFile on stdout on first use, then writes unbuffered and flushes, so
// the parent, blocked in nextLine, sees each line at once.
void say(const QByteArray& line) {
    static QFile out;
    if (!out.isOpen())
        out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    out.write(line);
    out.flush();
}

int launch(const QString& socket, const QString& go, const QByteArray& request) {
    // Polls every 500 µs until the go file exists, so several launches started earlier all claim
    // at nearly the same moment.
    while (!QFile::exists(go))
        QThread::usleep(500);
    SingleInstance instance(socket);
    // Appends the line end that decoded expects and dereferences its result, so the request given
    // on the command line must decode.
    switch (instance.claim(*LaunchRequest::decoded(request + '\n'))) {
    case SingleInstance::Claim::handedOver:
        say("handed over\n");
        return 0;
    case SingleInstance::Claim::unanswered:
        say("unanswered\n");
        return 1;
    case SingleInstance::Claim::instance:
        say("instance\n");
        break;
    }
    // Only the instance reaches this point; it reports each request it receives as "took " plus
    // the encoded request, which the parent compares with the trimmed encoded form.
    QObject::connect(&instance, &SingleInstance::requestReceived, [](const LaunchRequest& r) {
        say("took " + r.encoded());
        // Ending the event loop on a quit request makes exec return 0, which the quit row checks
        // as the exit code.
        if (r.kind == LaunchRequest::Kind::quit)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

int vanish(const QString& socket) {
    // Takes the lock beside the socket and listens on the socket; if either fails, the process
    // returns 1 before printing "ready".
    FileLock lock(socket + QStringLiteral(".lock"));
    QLocalServer server;
    if (!lock.isHeld() || !server.listen(socket))
        return 1;
    // _exit ends the process at once on the first connection, without answering and without
    // destructors, so the client sees the connection drop with no reply.
    QObject::connect(&server, &QLocalServer::newConnection, [] { ::_exit(0); });
    say("ready\n");
    return QCoreApplication::exec();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void requestsReachTheRunningInstance_data();
    void requestsReachTheRunningInstance();
    void aLongActivationTokenTravels();
    void launchesAtTheSameMomentLeaveOneInstance();
    void socketLeftByACrashIsTakenOver();
    void instanceGoingAwayMeanwhileIsReplaced();
    void strangersAreIgnored();
    void pathIsPerUserInTheRuntimeFolder();

private:
    // Builds file names inside the temporary directory, which is removed with the test object.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Starts a launch that claims `socket` once the file `go` exists.
    std::unique_ptr<QProcess> startLaunch(const QString& socket, const QString& go,
                                          const QByteArray& request = "open");
    static QByteArray nextLine(QProcess& process);

    QTemporaryDir dir;
};

std::unique_ptr<QProcess> TestSingleInstance::startLaunch(const QString& socket, const QString& go,
                                                          const QByteArray& request) {
    auto process = std::make_unique<QProcess>();
    // Child stderr goes straight to the test's stderr, leaving stdout only for the lines the
    // parent parses.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same executable in --launch mode; with the default request a launch that hands
    // over shows up at the instance as "took open".
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--launch"), socket, go, QString::fromLatin1(request)});
    return process;
}

QByteArray TestSingleInstance::nextLine(QProcess& process) {
    // Waits with no timeout until a whole line is ready; if the child closes first,
    // waitForReadyRead fails and the untrimmed remainder is returned, so the comparison fails
    // instead of hanging.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(-1))
            return process.readAll();
    return process.readLine().trimmed();
}

void TestSingleInstance::requestsReachTheRunningInstance_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain launch") << QStringList{};
    QTest::newRow("hotkey") << QStringList{QStringLiteral("browseFinderWindows")};
    QTest::newRow("settings") << QStringList{QStringLiteral("--settings")};
    QTest::newRow("quit") << QStringList{QStringLiteral("--quit")};
}

void TestSingleInstance::requestsReachTheRunningInstance() {
    QFETCH(QStringList, arguments);
    const QString socket = path("requests.socket");
    // The go file here is the directory itself, which already exists, so this launch claims at
    // once and becomes the instance.
    std::unique_ptr<QProcess> running = startLaunch(socket, dir.path());
    QCOMPARE(nextLine(*running), QByteArray("instance"));

    // Parses the arguments as the program would, with a program name first, and dereferences the
    // request, so every row must yield one.
    const LaunchRequest request =
        *LaunchArguments::parse(QStringList{QStringLiteral("brindlequay")} + arguments).request;
    SingleInstance launch(socket);
    QCOMPARE(launch.claim(request), SingleInstance::Claim::handedOver);
    // The instance must report exactly the request this in-process launch handed over.
    QCOMPARE(nextLine(*running), "took " + request.encoded().trimmed());

    if (request.kind == LaunchRequest::Kind::quit) {
        QVERIFY(running->waitForFinished(-1));
        QCOMPARE(running->exitCode(), 0);
    } else {
        // Any other request leaves the instance running, so it is killed to free the socket for
        // the next row.
        running->kill();
        running->waitForFinished(-1);
    }
}

void TestSingleInstance::aLongActivationTokenTravels() {
    const QString socket = path("token.socket");
    std::unique_ptr<QProcess> running = startLaunch(socket, dir.path());
    QCOMPARE(nextLine(*running), QByteArray("instance"));

    // The longest request with a token as a compositor may give one (braces and all,
    // which percent-encoding lengthens).
    const LaunchRequest request{LaunchRequest::Kind::hotkey,
                                QStringLiteral("loadSelectedFilesFromFinder"),
                                QStringLiteral("{%1}").arg(QString(120, u'7'))};
    SingleInstance launch(socket);
    QCOMPARE(launch.claim(request), SingleInstance::Claim::handedOver);
    QCOMPARE(nextLine(*running), "took " + request.encoded().trimmed());
    running->kill();
    running->waitForFinished(-1);
}

void TestSingleInstance::launchesAtTheSameMomentLeaveOneInstance() {
    const QString socket = path("race.socket");
    // 25 trials share one socket and use go files go-0 to go-24, so from the second trial on the
    // launches also race over the socket left by the previous trial's killed instance.
    for (int trial = 0; trial < 25; ++trial) {
        const QString go = path("go-") + QString::number(trial);
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int i = 0; i < 3; ++i)
            launches.push_back(startLaunch(socket, go));
        for (auto& launch : launches)
            QVERIFY(launch->waitForStarted(-1));
        // Creating the go file releases all three waiting launches together.
        QFile(go).open(QIODevice::WriteOnly); // all claim at once

        QProcess* instance = nullptr;
        // Exactly one launch may report "instance"; each of the others must report "handed over",
        // and "unanswered" fails the trial.
        for (auto& launch : launches) {
            const QByteArray became = nextLine(*launch);
            if (became == "instance") {
                QVERIFY2(!instance,
                         qPrintable(QStringLiteral("two instances in trial %1").arg(trial)));
                instance = launch.get();
            } else {
                QCOMPARE(became, QByteArray("handed over"));
            }
        }
        QVERIFY2(instance, qPrintable(QStringLiteral("no instance in trial %1").arg(trial)));
        // The others' launches reached it: its panel shows for them.
        QCOMPARE(nextLine(*instance), QByteArray("took open"));
        QCOMPARE(nextLine(*instance), QByteArray("took open"));
        // Killed, as a crash would: the next trial must take over what it left.
        instance->kill();
        QVERIFY(instance->waitForFinished(-1));
    }
}

void TestSingleInstance::socketLeftByACrashIsTakenOver() {
    // A bound socket file with nobody listening, as a killed instance leaves it.
    const QByteArray file = path("stale.socket").toLocal8Bit();
    // Creates a socket file by binding a raw socket and closing it without listening or unlinking,
    // leaving a file nobody answers on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy truncates to the size of sun_path and always terminates the string.
    qstrncpy(address.sun_path, file.constData(), sizeof(address.sun_path));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(path("stale.socket")));

    // Claiming over the stale file must give instance, and the later connection shows the new
    // instance really listens on that path.
    SingleInstance next(path("stale.socket"));
    QCOMPARE(next.claim(), SingleInstance::Claim::instance);
    QLocalSocket later;
    later.connectToServer(path("stale.socket"));
    QVERIFY(later.waitForConnected(-1));
}

void TestSingleInstance::instanceGoingAwayMeanwhileIsReplaced() {
    const QString socket = path("vanishing.socket");
    QProcess going;
    going.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    going.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--vanish"), socket});
    QCOMPARE(nextLine(going), QByteArray("ready"));

    // It takes the connection and ends without taking the request: this launch must not
    // count it as handed over, and becomes the instance once the lock is free.
    SingleInstance launch(socket);
    // claim must return instance even though the first connection was accepted; the child's exit
    // is only awaited afterwards.
    QCOMPARE(launch.claim(), SingleInstance::Claim::instance);
    QVERIFY(going.waitForFinished(-1));
}

void TestSingleInstance::strangersAreIgnored() {
    SingleInstance instance(path("b.socket"));
    QCOMPARE(instance.claim(), SingleInstance::Claim::instance);
    QSignalSpy received(&instance, &SingleInstance::requestReceived);

    QLocalSocket stranger;
    stranger.connectToServer(path("b.socket"));
    QVERIFY(stranger.waitForConnected(-1));
    // 100000 'x' before the first line end, then "hello", then "open" with no line end; the
    // instance must drop the connection without emitting anything.
    stranger.write(QByteArray(100000, 'x') + "\nhello\nopen"); // no line end on the last
    QVERIFY(stranger.waitForBytesWritten(-1));
    QTRY_VERIFY(stranger.state() == QLocalSocket::UnconnectedState);

    QLocalSocket unknownHotkey;
    unknownHotkey.connectToServer(path("b.socket"));
    QVERIFY(unknownHotkey.waitForConnected(-1));
    // A hotkey request with a name the program does not know is rejected the same way: the
    // connection closes and no signal follows.
    unknownHotkey.write("hotkey rm -rf\n");
    QTRY_VERIFY(unknownHotkey.state() == QLocalSocket::UnconnectedState);
    QCOMPARE(received.size(), 0);

    // Still serving the real thing afterwards, and confirming it.
    QLocalSocket ours;
    ours.connectToServer(path("b.socket"));
    QVERIFY(ours.waitForConnected(-1));
    // A valid request is answered with "ok\n" and emitted once, with its kind intact, even after
    // the rejected connections.
    ours.write("settings\n");
    QTRY_VERIFY(ours.canReadLine());
    QCOMPARE(ours.readLine(), QByteArray("ok\n"));
    QCOMPARE(received.size(), 1);
    // first().first() is the first argument of the first recorded emission.
    QCOMPARE(received.first().first().value<LaunchRequest>().kind, LaunchRequest::Kind::settings);
}

void TestSingleInstance::pathIsPerUserInTheRuntimeFolder() {
    // Requires XDG_RUNTIME_DIR; the expected path is that folder plus a per-user file name built
    // from getuid and ending in ".socket", so two users never share a socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(SingleInstance::defaultSocketPath(),
             runtime + QStringLiteral("/brindlequay-%1.socket").arg(getuid()));
}

int main(int argc, char* argv[]) {
    // A child mode is chosen only with its exact argument count: --launch needs argc 5 and
    // --vanish argc 3. Those modes use QCoreApplication; otherwise the test suite itself runs
    // under QApplication.
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--launch" && argc == 5) {
        QCoreApplication app(argc, argv);
        return launch(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argv[4]);
    }
    if (mode == "--vanish" && argc == 3) {
        QCoreApplication app(argc, argv);
        return vanish(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "SingleInstanceTest.moc"
