#include "core/File.h"
#include "core/FinderManager.h"
#include "core/FolderListing.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Generous: the machine may be busy, and the first window of GNOME Files loads a lot.
constexpr int kPatienceMs = 60000;

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

QStringList sortedPaths(const FileList& files) {
    QStringList paths;
    for (const FilePtr& file : files)
        paths << file->path();
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The titles of the windows the user sees on the X server.
QStringList visibleWindowTitles() {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral(".")});
    search.waitForFinished(-1);
    QStringList titles;
    for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
        if (id.isEmpty())
            continue;
        QProcess name;
        name.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowname"), QString::fromLatin1(id)});
        name.waitForFinished(-1);
        titles << QString::fromUtf8(name.readAllStandardOutput()).trimmed();
    }
    return titles;
}

} // namespace

// GNOME Files itself, on a session bus of the test's own and its own X server (see
// with-display.sh), read and driven through the program's file-manager bridge.
class GnomeFilesTest : public QObject {
    Q_OBJECT

    QString folder(const QString& name) const { return QDir::home().filePath(name); }

    // Asks GNOME Files for a window on the folder; the window comes up a little later.
    bool showFolder(const QString& name) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, QStringLiteral("/org/freedesktop/FileManager1"), kService,
            QStringLiteral("ShowFolders"));
        call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(folder(name)).toEncoded())}
             << QString();
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    QProcess m_nautilus;
    std::unique_ptr<FinderManager> m_finder;

private slots:
    void initTestCase() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("nautilus"));
        if (program.isEmpty())
            QSKIP("GNOME Files is not installed (scripts/install-deps installs it)");
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under tests/support/with-display.sh");

        for (const char* name : {"Reports", "Café Noir", "Été"})
            QVERIFY(QDir::home().mkpath(QString::fromUtf8(name)));
        QFile notes(folder(QStringLiteral("Été/notes du jour.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));

        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isRunning(), "dbus-daemon did not start");
        m_bus->makeSessionBus();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        // X11 and software drawing under Xvfb; no accessibility bus; settings in memory.
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("GSK_RENDERER"), QStringLiteral("cairo"));
        environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("none"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        m_nautilus.setProcessEnvironment(environment);
        m_nautilus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_nautilus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_nautilus.start(program, {QStringLiteral("--gapplication-service")});
        if (!m_nautilus.waitForStarted(-1))
            QSKIP(qPrintable("GNOME Files cannot start: " + m_nautilus.errorString()));

        QDBusConnectionInterface* daemon = QDBusConnection::sessionBus().interface();
        QVERIFY(daemon);
        QTRY_VERIFY_WITH_TIMEOUT(daemon->isServiceRegistered(kService).value() ||
                                     m_nautilus.state() == QProcess::NotRunning,
                                 kPatienceMs);
        if (m_nautilus.state() == QProcess::NotRunning)
            QSKIP("GNOME Files exited at start");
        m_finder = std::make_unique<FinderManager>();
    }

    void cleanupTestCase() {
        m_finder.reset();
        if (m_nautilus.state() != QProcess::NotRunning) {
            m_nautilus.terminate();
            m_nautilus.waitForFinished(-1);
        }
        m_bus.reset();
    }

    // Two windows, one on a folder with an accented name; one closed as Command-W does,
    // and the list read again at once, as the result list does.
    void closedWindowLeavesTheListAtOnce() {
        QVERIFY(showFolder(QStringLiteral("Reports")));
        QVERIFY(showFolder(QStringLiteral("Café Noir")));
        const QStringList both{folder(QStringLiteral("Café Noir")),
                               folder(QStringLiteral("Reports"))};
        QTRY_COMPARE_WITH_TIMEOUT(sortedPaths(QCoro::waitFor(m_finder->getFinderWindows())), both,
                                  kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindowTitles().contains(QStringLiteral("Reports")),
                                 kPatienceMs);

        QCoro::waitFor(m_finder->closeFinderWindow(folder(QStringLiteral("Reports"))));
        QCOMPARE(sortedPaths(QCoro::waitFor(m_finder->getFinderWindows())),
                 QStringList{folder(QStringLiteral("Café Noir"))});
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindowTitles().contains(QStringLiteral("Reports")),
                                 kPatienceMs);
        QVERIFY(visibleWindowTitles().contains(QStringLiteral("Café Noir")));
    }

    // Revealing a file opens a window on its folder; closing every window empties the list.
    void revealOpensTheFolderAndCloseAllEmptiesTheList() {
        const FilePtr notes =
            makeFile(QUrl::fromLocalFile(folder(QStringLiteral("Été/notes du jour.txt"))));
        QVERIFY(notes);
        notes->showInFinder();
        QTRY_VERIFY_WITH_TIMEOUT(sortedPaths(QCoro::waitFor(m_finder->getFinderWindows()))
                                     .contains(folder(QStringLiteral("Été"))),
                                 kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindowTitles().contains(QStringLiteral("Été")),
                                 kPatienceMs);

        QCoro::waitFor(m_finder->closeAllFinderWindows());
        QCOMPARE(QCoro::waitFor(m_finder->getFinderWindows()), FileList{});
    }
};

QTEST_MAIN(GnomeFilesTest)
#include "GnomeFilesTest.moc"
