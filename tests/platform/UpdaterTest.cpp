/*
 * Drives Updater against local HTTP servers and records what it would show. FakeDriver stands in
 * for the update window and keeps the reply callback so a test can answer it later; FakeDelegate
 * logs each delegate call as text. item and feed build appcast XML, TestHttpServer serves it or
 * misbehaves on request, and FloodServer pushes bytes from a thread of its own. init clears the
 * stored update settings and points the feed at the server, and runCheck starts a user or
 * background check and waits for checkFinished. The tests cover version ordering, feed parsing
 * outcomes, size and time limits, scheduling, skipping and the download link.
 */
#include "platform/updates/Updater.h"
#include "TestHttpServer.h"
#include "platform/store/UserDefaults.h"
#include "platform/updates/Appcast.h"
#include "platform/updates/VersionComparator.h"

#include "support/RecordingApplication.h"
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// One appcast entry: version is the build compared against the installed build, display is the
// text shown, and the enclosure carries the download link.
QByteArray item(const QByteArray& version, const QByteArray& display,
                const QByteArray& url = "https://example.org/brindlequay.tar.gz") {
    return "<item><title>Brindlequay " + display + "</title><sparkle:version>" + version +
           "</sparkle:version><sparkle:shortVersionString>" + display +
           "</sparkle:shortVersionString><description><![CDATA[<p>Fixes</p>]]></description>"
           "<enclosure url=\"" +
           url + "\" length=\"10\" type=\"application/octet-stream\"/></item>";
}

QByteArray feed(const QByteArray& items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
           "<title>Brindlequay</title>" +
           items + "</channel></rss>";
}

// Records calls instead of showing anything; reply holds the answer callback so a test can pick an
// UpdateChoice after the check.
struct FakeDriver : UpdateUserDriver {
    QList<AppcastItem> found;
    std::function<void(UpdateChoice)> reply;
    int upToDate = 0;
    QStringList errors;
    int focused = 0;

    void showUpdateFound(const AppcastItem& update, const QString&,
                         std::function<void(UpdateChoice)> r) override {
        found.append(update);
        reply = std::move(r);
    }
    void showUpdateInFocus() override { ++focused; }
    void showUpToDate(const QString&) override { ++upToDate; }
    void showUpdaterError(const QString& message) override { errors.append(message); }
};

// Returning false from shouldHandleShowingScheduledUpdate leaves showing to the updater; with
// gentle reminders supported, a background find is logged but opens no window.
struct FakeDelegate : UpdateUserDriverDelegate {
    QStringList log;
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(const AppcastItem&, bool) const override {
        return false;
    }
    void willHandleShowingUpdate(bool show, const AppcastItem& update,
                                 const UpdateState& state) override {
        // Format is show:<shown>:<display>:<user asked>, for instance show:0:2.0:0 for a
        // background check that found 2.0 without showing it.
        log.append(QStringLiteral("show:%1:%2:%3")
                       .arg(int(show))
                       .arg(update.displayVersion)
                       .arg(int(state.userInitiated)));
    }
    void didReceiveUserAttention(const AppcastItem&) override {
        log.append(QStringLiteral("attention"));
    }
    void willFinishUpdateSession() override { log.append(QStringLiteral("finish")); }
};

// Installed build is 100, so an item with version 100 counts as the same and 99 as older.
const QVariantMap kInfo{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                        {QStringLiteral("CFBundleVersion"), QStringLiteral("100")}};

} // namespace

// An HTTP server on its own thread that sends an endless body as fast as the network
// takes it, counting what the client accepted.
class FloodServer {
public:
    // Port 0 from the zeroed address lets the kernel pick a free port, which getsockname reads
    // back; the thread then serves one client.
    FloodServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting down the listener wakes an accept4 still waiting, so join returns even when no
    // client ever came.
    ~FloodServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(m_port)); }
    // Both values are atomics because the serving thread writes them while the test thread reads.
    qint64 sent() const { return m_sent; }
    bool done() const { return m_done; }

private:
    void serve() {
        // Serves a single connection; a failed accept still sets m_done so the test's wait ends.
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            m_done = true;
            return;
        }
        char request[4096];
        (void)::recv(client, request, sizeof request, 0);
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n"
                                "Connection: close\r\n\r\n<rss><channel>";
        (void)::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
        const QByteArray block(64 * 1024, ' ');
        for (;;) {
            const ssize_t n = ::send(client, block.constData(), size_t(block.size()), MSG_NOSIGNAL);
            // send fails once the client has closed; MSG_NOSIGNAL turns what would be a SIGPIPE
            // into an error return.
            if (n <= 0)
                break;
            // Counts bytes the kernel accepted, including what sits in socket buffers, which is
            // why the test allows well over the limit.
            m_sent += n;
        }
        ::close(client);
        m_done = true;
    }
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_done{false};
};

// QTest runs every test function on this one object, so the server, driver and delegate persist
// between tests and init resets them; defaults is the shared store, so anything not cleared
// carries over.
class TestUpdater : public QObject {
    Q_OBJECT

    UserDefaults& defaults = UserDefaults::standard();
    TestHttpServer server;
    FakeDriver driver;
    FakeDelegate delegate;

    // The updater keeps pointers to the driver and delegate members, so reassigning their contents
    // later still reaches it.
    std::unique_ptr<Updater> makeUpdater() {
        return std::make_unique<Updater>(kInfo, defaults, &driver, &delegate);
    }

    void runCheck(Updater& updater, bool userInitiated) {
        // The spy is made before the check starts so a finish signalled at once is not missed.
        QSignalSpy finished(&updater, &Updater::checkFinished);
        if (userInitiated)
            updater.checkForUpdates();
        else
            updater.checkForUpdatesInBackground();
        QVERIFY(finished.wait(20000));
    }

private slots:
    void init() {
        // These keys are removed so each test starts with automatic checks, last check time and
        // skipped version unset.
        for (const QString& key : {Updater::kFeedUrlKey, Updater::kAutomaticChecksKey,
                                   Updater::kLastCheckKey, Updater::kSkippedVersionKey})
            defaults.remove(key);
        defaults.setValue(Updater::kFeedUrlKey, server.url().toString());
        server.resetRequests();
        server.setMode(TestHttpServer::Mode::Page);
        server.setEndlessLength(0);
        driver = FakeDriver{};
        delegate = FakeDelegate{};
    }

    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // Parts compare as numbers: 10 beats 9, so 1.10 is newer than 1.9.
        QTest::newRow("numeric parts") << "1.10"
                                       << "1.9" << 1;
        QTest::newRow("trailing zeros") << "1.0"
                                        << "1.0.0" << 0;
        QTest::newRow("longer is newer") << "1.0.1"
                                         << "1.0" << 1;
        // A letter suffix marks a pre-release that sorts before the plain release, and its
        // trailing number compares numerically, so b2 comes before b10.
        QTest::newRow("pre-release before release") << "2.0b1"
                                                    << "2.0" << -1;
        QTest::newRow("beta order") << "2.0b2"
                                    << "2.0b10" << -1;
        QTest::newRow("build numbers") << "100"
                                       << "99" << 1;
        // These exceed 64 bits yet must still compare by digits.
        QTest::newRow("huge numbers") << "123456789012345678901234567890"
                                      << "123456789012345678901234567891" << -1;
        QTest::newRow("equal") << "3.2.1"
                               << "3.2.1" << 0;
        // 05 and 5 are the same number, so the versions are equal.
        QTest::newRow("leading zeros") << "1.05"
                                       << "1.5" << 0;
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(::compareVersions(a, b), expected);
        // Swapping the arguments must negate the result.
        QCOMPARE(::compareVersions(b, a), -expected);
    }

    void userCheck_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A bar separates outcomes that are each accepted.
        QTest::addColumn<QString>("outcome"); // update:<display>, upToDate or error

        QTest::newRow("newer") << feed(item("200", "2.0")) << 200 << "update:2.0";
        // The highest build wins whatever the order of items.
        QTest::newRow("newest of several")
            << feed(item("150", "1.5") + item("300", "3.0") + item("200", "2.0")) << 200
            << "update:3.0";
        QTest::newRow("same") << feed(item("100", "1.0")) << 200 << "upToDate";
        QTest::newRow("older") << feed(item("99", "0.9")) << 200 << "upToDate";
        QTest::newRow("display version falls back to version")
            << feed("<item><sparkle:version>201</sparkle:version><enclosure "
                    "url=\"https://e.org/a\"/></item>")
            << 200 << "update:201";
        QTest::newRow("version on the enclosure")
            << feed("<item><enclosure url=\"https://e.org/a\" sparkle:version=\"400\" "
                    "sparkle:shortVersionString=\"4.0\"/></item>")
            << 200 << "upToDate|update:4.0";
        QTest::newRow("empty channel") << feed("") << 200 << "upToDate";
        // The first 120 bytes end in the middle of the XML.
        QTest::newRow("truncated") << feed(item("200", "2.0")).left(120) << 200 << "error";
        QTest::newRow("not an appcast")
            << QByteArray("<html><body>hi</body></html>") << 200 << "error";
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe<rss>\x01", 8) << 200 << "error";
        QTest::newRow("markup where text belongs")
            << feed("<item><sparkle:version><b>900</b></sparkle:version><enclosure "
                    "url=\"https://e.org/a\"/></item>")
            << 200 << "error";
        // An item whose download link is not a web address is dropped, leaving nothing newer.
        QTest::newRow("file link is not offered")
            << feed(item("200", "2.0", "file:///bin/sh")) << 200 << "upToDate";
        QTest::newRow("script link is not offered")
            << feed(item("200", "2.0", "javascript:alert(1)")) << 200 << "upToDate";
        QTest::newRow("no version")
            << feed("<item><enclosure url=\"https://e.org/a\"/></item>") << 200 << "upToDate";
        // Exactly the maximum length is accepted; one digit more on the enclosure below makes the
        // feed an error.
        const QByteArray longest(Appcast::kMaxVersionLength, '9');
        QTest::newRow("longest version") << feed(item(longest, "9.0")) << 200 << "update:9.0";
        QTest::newRow("version of 1 MB")
            << feed(item(QByteArray(1 << 20, '9'), "9.0")) << 200 << "error";
        QTest::newRow("short version too long on the enclosure")
            << feed("<item><enclosure url=\"https://e.org/a\" sparkle:version=\"400\" "
                    "sparkle:shortVersionString=\"" +
                    longest + "1\"/></item>")
            << 200 << "error";
        // Each entity repeats the previous one 16 times, so f would expand to 16 to the sixth
        // power, about 16.7 million characters.
        QTest::newRow("entity bomb")
            << QByteArray(
                   "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                   "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                   "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                   "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                   "<rss><channel><item><title>&f;</title><sparkle:version>200</sparkle:version>"
                   "<enclosure url=\"https://e.org/a\"/></item></channel></rss>")
            << 200 << "upToDate|error";
        QTest::newRow("server error") << feed(item("200", "2.0")) << 500 << "error";
        // Leading spaces push the body past kMaxFeedBytes while the feed inside is otherwise
        // valid.
        QTest::newRow("declared too large")
            << QByteArray(Updater::kMaxFeedBytes + 10, ' ') + feed(item("200", "2.0")) << 200
            << "error";
    }
    void userCheck() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        server.setPage(body, status);
        auto updater = makeUpdater();
        QSignalSpy canCheck(updater.get(), &Updater::canCheckForUpdatesChanged);
        runCheck(*updater, true);

        QString got;
        // The outcome is taken in order found, up to date, error; the next checks demand that
        // exactly one of them happened.
        if (!driver.found.isEmpty())
            got = QStringLiteral("update:") + driver.found.first().displayVersion;
        else if (driver.upToDate)
            got = QStringLiteral("upToDate");
        else if (!driver.errors.isEmpty())
            got = QStringLiteral("error");
        QVERIFY2(outcome.split(QLatin1Char('|')).contains(got), qPrintable(got));
        QCOMPARE(driver.found.size() + driver.upToDate + driver.errors.size(), 1);
        // Busy while checking, free again afterwards.
        QCOMPARE(canCheck.size(), 2);
        QCOMPARE(canCheck.at(0).at(0).toBool(), false);
        QVERIFY(updater->canCheckForUpdates());
        if (got.startsWith(QLatin1String("update"))) {
            QCOMPARE(
                delegate.log,
                QStringList({QStringLiteral("show:1:%1:1").arg(driver.found.first().displayVersion),
                             QStringLiteral("attention")}));
            // startsWith accepts both http and https.
            QVERIFY(driver.found.first().downloadUrl.scheme().startsWith(QLatin1String("http")));
        } else {
            QVERIFY(delegate.log.isEmpty());
        }
    }

    // A feed past the size limit is refused, and nothing more of it is read: the
    // connection is closed.
    void endlessFeedIsCutOff_data() {
        QTest::addColumn<qint64>("claimedLength");
        QTest::newRow("no length") << qint64(0);
        QTest::newRow("claims 200 MB") << qint64(200) * 1024 * 1024;
    }
    void endlessFeedIsCutOff() {
        QFETCH(qint64, claimedLength);
        server.setMode(TestHttpServer::Mode::Endless);
        server.setEndlessLength(claimedLength);
        auto updater = makeUpdater();
        runCheck(*updater, true);
        // The error message is compared word for word.
        QCOMPARE(driver.errors,
                 QStringList{"The update feed is larger than an update feed can be."});
        QVERIFY(driver.found.isEmpty());
        QVERIFY(updater->canCheckForUpdates());
        // The updater must close the connection itself, since the server never ends the body.
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 10000);
        const qint64 sent = server.endlessBytesSent();
        // The byte total spans both data rows and includes kernel buffers, hence the wide bound.
        QVERIFY2(sent < 16 * Updater::kMaxFeedBytes, QByteArray::number(sent).constData());
    }

    // A feed sent as fast as the network goes is read no further than the limit (and
    // what the kernel buffers), however fast it arrives. Run a few times: the network
    // thread outruns the reader only now and then.
    void floodedFeedIsReadNoFurtherThanTheLimit() {
        // Three runs with a fresh server each; the server's destructor joins its thread at the end
        // of every pass.
        for (int run = 0; run < 3; ++run) {
            FloodServer flood;
            defaults.setValue(Updater::kFeedUrlKey, flood.url().toString());
            auto updater = makeUpdater();
            // Cleared on each pass because the error list is compared exactly.
            driver = FakeDriver{};
            runCheck(*updater, true);
            QCOMPARE(driver.errors,
                     QStringList{"The update feed is larger than an update feed can be."});
            // done is set once a send fails, which happens only after the client has closed the
            // connection.
            QTRY_VERIFY_WITH_TIMEOUT(flood.done(), 20000);
            QVERIFY2(flood.sent() < 32 * Updater::kMaxFeedBytes,
                     QByteArray::number(flood.sent()).constData());
        }
    }

    // A feed that trickles is never idle for long, but the whole check has a deadline:
    // it fails with a message and can be run again.
    void tricklingFeedMeetsTheDeadline() {
        server.setMode(TestHttpServer::Mode::Trickle);
        auto updater = makeUpdater();
        // The trickle never leaves the connection idle past 20 ms, so only this overall deadline
        // can end the check, and 300 ms keeps the test short.
        updater->setCheckDeadline(std::chrono::milliseconds(300));
        QSignalSpy canCheck(updater.get(), &Updater::canCheckForUpdatesChanged);
        runCheck(*updater, true);
        QCOMPARE(driver.errors, QStringList{"The update feed took too long to load."});
        QVERIFY(updater->canCheckForUpdates());
        QCOMPARE(canCheck.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 10000);
    }

    void unreachableFeed() {
        // Listening and then closing yields a port where nothing listens, so the connection is
        // refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        defaults.setValue(Updater::kFeedUrlKey,
                          QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port));
        auto updater = makeUpdater();
        runCheck(*updater, true);
        QCOMPARE(driver.errors.size(), 1);
        QVERIFY(delegate.log.isEmpty());
        QVERIFY(updater->canCheckForUpdates());
    }

    void cannotCheckWhileChecking() {
        // Silent mode keeps the first check running, so the second call arrives while it is still
        // in progress.
        server.setMode(TestHttpServer::Mode::Silent);
        auto updater = makeUpdater();
        QVERIFY(updater->canCheckForUpdates());
        updater->checkForUpdates();
        // The flag drops at once, before any network reply.
        QVERIFY(!updater->canCheckForUpdates());
        // Waiting for the request ensures the first check really reached the server before the
        // second call.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 1, 10000);
        updater->checkForUpdates(); // ignored while the first runs
        QTest::qWait(100);
        QCOMPARE(server.requests(), 1);
    }

    void noFeedAddressMeansNoCheck_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        // Only web addresses count; a file address leaves the updater unable to check.
        QTest::newRow("not a web address") << "file:///etc/passwd";
        QTest::newRow("garbage") << "::::";
    }
    void noFeedAddressMeansNoCheck() {
        QFETCH(QString, address);
        defaults.setValue(Updater::kFeedUrlKey, address);
        auto updater = makeUpdater();
        QVERIFY(!updater->canCheckForUpdates());
        updater->checkForUpdates();
        QVERIFY(driver.found.isEmpty() && driver.errors.isEmpty());
        // The updater follows changes to the stored feed address, so a valid one set later signals
        // exactly once and enables checks.
        QSignalSpy canCheck(updater.get(), &Updater::canCheckForUpdatesChanged);
        defaults.setValue(Updater::kFeedUrlKey, server.url().toString());
        QCOMPARE(canCheck.size(), 1);
        QVERIFY(updater->canCheckForUpdates());
    }

    void scheduledUpdateWaitsForTheUser() {
        server.setPage(feed(item("200", "2.0")));
        auto updater = makeUpdater();
        runCheck(*updater, false);
        QVERIFY(driver.found.isEmpty());
        // A background find is only logged with shown 0; no window opens yet.
        QCOMPARE(delegate.log, QStringList{QStringLiteral("show:0:2.0:0")});

        // The user asks: a fresh check shows the window and the user has seen it.
        runCheck(*updater, true);
        QCOMPARE(driver.found.size(), 1);
        // The first entry is the background find checked above.
        QCOMPARE(delegate.log.mid(1),
                 QStringList({QStringLiteral("show:1:2.0:1"), QStringLiteral("attention")}));

        // Asking again while the window is open brings it forward.
        updater->checkForUpdates();
        QCOMPARE(driver.focused, 1);
        // Bringing the open window forward makes no new request, so the count stays at the two
        // checks.
        QCOMPARE(server.requests(), 2);

        // Remind later ends the session without storing a skipped version.
        driver.reply(UpdateChoice::RemindLater);
        QCOMPARE(delegate.log.last(), QStringLiteral("finish"));
        QVERIFY(!updater->sessionInProgress());
        QVERIFY(!updater->skippedVersion());
    }

    void waitingUpdateThatVanishesFinishesTheSession() {
        server.setPage(feed(item("200", "2.0")));
        auto updater = makeUpdater();
        runCheck(*updater, false);
        server.setPage(feed(item("100", "1.0")));
        runCheck(*updater, false);
        // The second background check offers only the installed build, so the waiting update is
        // dropped and its session finishes without a second show.
        QCOMPARE(delegate.log,
                 QStringList({QStringLiteral("show:0:2.0:0"), QStringLiteral("finish")}));
    }

    void skippedVersionIsNotOfferedAgainBySchedule() {
        server.setPage(feed(item("200", "2.0")));
        auto updater = makeUpdater();
        runCheck(*updater, true);
        driver.reply(UpdateChoice::Skip);
        // The skipped value is the build version, not the display text.
        QCOMPARE(updater->skippedVersion(), QStringLiteral("200"));
        delegate.log.clear();

        runCheck(*updater, false);
        QVERIFY(delegate.log.isEmpty());

        // A newer one than the skipped version is offered again.
        server.setPage(feed(item("300", "3.0")));
        runCheck(*updater, false);
        // 300 is newer than the skipped 200, so it is offered again.
        QCOMPARE(delegate.log, QStringList{QStringLiteral("show:0:3.0:0")});
    }

    void downloadOpensTheLinkInTheBrowser() {
        RecordingApplication browser;
        server.setPage(feed(item("200", "2.0", "https://example.org/get/brindlequay-2.0.tar.gz")));
        auto updater = makeUpdater();
        runCheck(*updater, true);
        driver.reply(UpdateChoice::Download);
        // QTRY polls because the link may be opened after the reply returns.
        QTRY_COMPARE(
            browser.opened(),
            QList<QUrl>{QUrl(QStringLiteral("https://example.org/get/brindlequay-2.0.tar.gz"))});
        QCOMPARE(delegate.log.last(), QStringLiteral("finish"));
    }

    void automaticCheckRunsAtMostOnceADay() {
        server.setPage(feed(item("100", "1.0")));
        {
            auto updater = makeUpdater();
            QSignalSpy finished(updater.get(), &Updater::checkFinished);
            // With no last check stored, start runs a check at once.
            updater->start();
            QVERIFY(finished.wait(20000));
            QVERIFY(updater->lastUpdateCheckDate());
        }
        // Started again within the day: no second request.
        auto again = makeUpdater();
        again->start();
        QTest::qWait(300);
        QCOMPARE(server.requests(), 1);

        // Turned off: not even a due check runs.
        again.reset();
        // A last check time long past makes a check due, so only the setting below can prevent it.
        defaults.setValue(Updater::kLastCheckKey, QStringLiteral("2000-01-01T00:00:00Z"));
        defaults.setValue(Updater::kAutomaticChecksKey, false);
        auto off = makeUpdater();
        off->start();
        QTest::qWait(300);
        QCOMPARE(server.requests(), 1);
        QVERIFY(!off->automaticallyChecksForUpdates());

        QSignalSpy finished(off.get(), &Updater::checkFinished);
        // Turning checks back on while one is due starts it without another start call.
        off->setAutomaticallyChecksForUpdates(true); // a due check follows at once
        QVERIFY(finished.wait(20000));
        QCOMPARE(server.requests(), 2);
    }
};

QTEST_MAIN(TestUpdater)
#include "UpdaterTest.moc"
