/*
 * Tests the file-manager bridge against FakeFileManager served on a private session bus: reading
 * window folders and the selection, closing windows and revealing files. Failures are reported
 * only as text on standard output. initTestCase starts the bus, the file manager and FinderManager
 * once and makes folders under a temporary root; init puts the file manager back to answering and
 * listing before each test. Windows are given as lists of tab URIs, and results are compared as
 * sorted paths.
 */
#include "core/FinderManager.h"
#include "core/File.h"
#include "core/FolderListing.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/StdoutCapture.h"

#include "support/RecordingApplication.h"
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using Windows = QList<QStringList>;

class FinderManagerTest : public QObject {
    Q_OBJECT

private:
    QString folder(const QString& name) const { return m_root.filePath(name); }
    // Encoded file URL of a name under the root, so spaces, % and non-ASCII letters appear
    // percent-encoded.
    QString uri(const QString& name) const {
        return QString::fromUtf8(QUrl::fromLocalFile(folder(name)).toEncoded());
    }
    void setWindows(const Windows& locations) {
        QList<FakeFileManager::Window> windows;
        for (const QStringList& tabs : locations)
            windows << FakeFileManager::Window{
                QStringLiteral("/org/example/Files/window/%1").arg(windows.size() + 1), tabs};
        m_fileManager->setWindows(windows);
    }
    // Sorted so comparisons ignore the order in which windows are reported.
    static QStringList sortedPaths(const FileList& files) {
        QStringList paths;
        for (const FilePtr& file : files)
            paths << file->path();
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakeFileManager> m_fileManager;
    std::unique_ptr<FinderManager> m_finder;
    QTemporaryDir m_root;
    // The desktop, when revealing falls back to opening the folder.
    RecordingApplication m_opened;

private slots:
    void initTestCase() {
        m_bus = std::make_unique<PrivateSessionBus>();
        // Everything below needs the private bus; makeSessionBus runs before FinderManager is
        // built so sessionBus() reaches the file manager.
        QVERIFY2(m_bus->isRunning(), "dbus-daemon did not start");
        m_bus->makeSessionBus();
        m_fileManager = std::make_unique<FakeFileManager>(m_bus->address());
        m_finder = std::make_unique<FinderManager>();
        QVERIFY(m_root.isValid());
        // Names cover spaces, non-ASCII letters and a literal %, to exercise URI decoding.
        for (const char* name : {"Plain", "With Spaces", "Ünïcode 100%", "Other"})
            QVERIFY(QDir(m_root.path()).mkpath(QString::fromUtf8(name)));
        // An empty file whose name has a space and a #, both of which a URI must escape.
        QFile file(folder(QStringLiteral("Plain/a b#1.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Runs before every test, since tests stop the file manager, withhold its answers or change
    // what it lists; start() is checked so a stopped one comes back.
    void init() {
        m_fileManager->setAnswers(true);
        m_fileManager->answerHeld();
        QVERIFY(m_fileManager->start());
        m_fileManager->setListsWindows(true);
        m_fileManager->setListsClosedWindows(false);
        m_fileManager->setWindows({});
        m_opened.clear();
    }

    // Stops the file manager before the bus it is served on.
    void cleanupTestCase() {
        m_fileManager.reset();
        m_bus.reset();
    }

    void windowFolders_data() {
        QTest::addColumn<Windows>("windows");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("output");

        // Each window whose tab cannot become a local folder prints this line once, so two bad
        // windows print it twice.
        const QString failed = QStringLiteral("Failed to process window properties\n");
        QTest::newRow("no windows") << Windows{} << QStringList{} << QString();
        // Duplicate folders collapse to one entry.
        QTest::newRow("two windows on one folder")
            << Windows{{uri("Plain")}, {uri("Plain")}} << QStringList{"Plain"} << QString();
        QTest::newRow("percent-encoded names")
            << Windows{{uri("With Spaces")}, {uri("Ünïcode 100%")}}
            << QStringList{"With Spaces", "Ünïcode 100%"} << QString();
        // Only the first tab of a window counts.
        QTest::newRow("first tab is the target")
            << Windows{{uri("Other"), uri("Plain")}} << QStringList{"Other"} << QString();
        // A non-file URL fails only its own window; the other folder is still returned.
        QTest::newRow("no file URL") << Windows{{uri("Plain")}, {QStringLiteral("recent:///")}}
                                     << QStringList{"Plain"} << failed;
        QTest::newRow("no tab") << Windows{{}} << QStringList{} << failed;
        QTest::newRow("undecodable")
            << Windows{{QStringLiteral("file:///tmp/%FF")}, {QStringLiteral("file:///tmp/%zz")}}
            << QStringList{} << failed + failed;
        // A folder that does not exist is dropped without any message.
        QTest::newRow("folder gone") << Windows{{uri("Gone")}} << QStringList{} << QString();
        // The root URL maps to / itself, which is why that expected path is not joined to the
        // temporary root.
        QTest::newRow("root") << Windows{{QStringLiteral("file:///")}} << QStringList{"/"}
                              << QString();
    }

    void windowFolders() {
        QFETCH(Windows, windows);
        QFETCH(QStringList, expected);
        QFETCH(QString, output);
        setWindows(windows);

        // Collects what is printed while in scope, so the comparison covers only this call.
        StdoutCapture out;
        const FileList files = QCoro::waitFor(m_finder->getFinderWindows());
        QCOMPARE(out.text(), output);
        QStringList expectedPaths;
        for (const QString& name : expected)
            expectedPaths << (name == u"/" ? name : folder(name));
        std::sort(expectedPaths.begin(), expectedPaths.end());
        QCOMPARE(sortedPaths(files), expectedPaths);
        for (const FilePtr& file : files)
            QVERIFY(file->isDirectory());
    }

    void closeFinderWindowClosesOnlyTheFirstMatch() {
        setWindows({{uri("Other")},
                    {QStringLiteral("recent:///")},
                    {uri("With Spaces")},
                    {uri("With Spaces")},
                    {uri("With Spaces")}});
        StdoutCapture out;
        QCoro::waitFor(m_finder->closeFinderWindow(folder(QStringLiteral("With Spaces"))));
        QCOMPARE(out.text(), QString());
        QCOMPARE(m_fileManager->closedWindows(),
                 QStringList{QStringLiteral("/org/example/Files/window/3")});
        // Five windows less the one closed leaves four.
        QCOMPARE(m_fileManager->windows().size(), 4);
    }

    // Read again right after a close, as the result list does: a window that the file
    // manager still lists but no longer has is not among the folders.
    void closedWindowDropsOutAtOnce() {
        // The file manager keeps listing closed windows, so the Plain window must be left out even
        // though it is still listed.
        m_fileManager->setListsClosedWindows(true);
        setWindows({{uri("Plain")}, {uri("Other")}, {uri("With Spaces")}});
        QCoro::waitFor(m_finder->closeFinderWindow(folder(QStringLiteral("Plain"))));
        QCOMPARE(
            sortedPaths(QCoro::waitFor(m_finder->getFinderWindows())),
            QStringList({folder(QStringLiteral("Other")), folder(QStringLiteral("With Spaces"))}));
        QCoro::waitFor(m_finder->closeAllFinderWindows());
        // Plain plus the two remaining make three: the window already closed is not closed a
        // second time.
        QCOMPARE(m_fileManager->closedWindows().size(), 3);
        QVERIFY(QCoro::waitFor(m_finder->getFinderWindows()).isEmpty());
    }

    void closeFinderWindowOfAnUnshownFolderDoesNothing() {
        setWindows({{uri("Plain")}, {uri("Other")}});
        StdoutCapture out;
        QCoro::waitFor(m_finder->closeFinderWindow(folder(QStringLiteral("With Spaces"))));
        // The text must match exactly: a trailing "/" names no window's folder.
        QCoro::waitFor(m_finder->closeFinderWindow(folder(QStringLiteral("Plain/"))));
        QCOMPARE(out.text(), QString());
        QVERIFY(m_fileManager->closedWindows().isEmpty());
    }

    void closeAllFinderWindowsClosesEveryWindow() {
        setWindows({{uri("Plain")}, {QStringLiteral("trash:///")}, {uri("Plain")}});
        StdoutCapture out;
        QCoro::waitFor(m_finder->closeAllFinderWindows());
        QCOMPARE(out.text(), QString());
        QCOMPARE(m_fileManager->closedWindows().size(), 3);
        QVERIFY(m_fileManager->windows().isEmpty());
    }

    // Reading the selection or the windows fails the same way whatever is missing: a
    // message on standard output, and an empty list or nothing done.
    void failures_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("output");

        // Operations print these inside their own prefixes, for example "Error: " for the
        // selection and "Error executing file manager script: " for closing all.
        const QString notRunning = QStringLiteral(
            "{ErrorMessage = \"The file manager isn't running.\"; ErrorNumber = -600;}");
        const QString noSelection = QStringLiteral(
            "{ErrorMessage = \"The file manager does not let other programs read its "
            "selection.\"; ErrorNumber = -1708;}");
        const QString noApp = QStringLiteral("Failed to create file manager application object\n");
        const QString noWindows = QStringLiteral("Failed to get file manager windows\n");

        // A stopped file manager and an unconnected bus must print the same text for each
        // operation.
        for (const QString& situation :
             {QStringLiteral("no file manager"), QStringLiteral("no bus")}) {
            const QByteArray tag = situation.toUtf8() + ": ";
            QTest::newRow(tag + "selection") << situation << "selection"
                                             << "Error: " + notRunning + "\n";
            QTest::newRow(tag + "windows") << situation << "windows" << noApp;
            QTest::newRow(tag + "close") << situation << "close" << noApp;
            QTest::newRow(tag + "close all")
                << situation << "closeAll"
                << "Error executing file manager script: " + notRunning + "\n";
        }
        // The file manager runs but does not list its windows.
        const QString unlisted = QStringLiteral("windows not listed");
        QTest::newRow("windows not listed: windows") << unlisted << "windows" << noWindows;
        QTest::newRow("windows not listed: close") << unlisted << "close" << noWindows;
        QTest::newRow("windows not listed: close all")
            << unlisted << "closeAll"
            << QStringLiteral(
                   "Error executing file manager script: {ErrorMessage = \"Can't get the file "
                   "manager's windows: No such property\"; ErrorNumber = -1728;}\n");
        // This situation matches none of the setup branches in failures, so the refusal comes from
        // the running file manager itself.
        QTest::newRow("selection held by the file manager")
            << QStringLiteral("selection") << "selection"
            << "Error: " + noSelection + "\n";
    }

    void failures() {
        QFETCH(QString, situation);
        QFETCH(QString, operation);
        QFETCH(QString, output);

        // Every case starts with one window and a selection, so an empty result shows the failure
        // rather than an empty desktop.
        setWindows({{uri("Plain")}});
        m_fileManager->setSelection({uri("Plain/a b#1.txt")});
        if (situation == u"no file manager")
            m_fileManager->stop();
        if (situation == u"windows not listed")
            m_fileManager->setListsWindows(false);
        // A connection name that was never opened gives an unconnected bus.
        const FinderManager finder(situation == u"no bus"
                                       ? QDBusConnection(QStringLiteral("not connected"))
                                       : QDBusConnection::sessionBus());

        StdoutCapture out;
        FileList files;
        if (operation == u"selection")
            files = QCoro::waitFor(finder.getSelectedFiles());
        else if (operation == u"windows")
            files = QCoro::waitFor(finder.getFinderWindows());
        else if (operation == u"close")
            QCoro::waitFor(finder.closeFinderWindow(folder(QStringLiteral("Plain"))));
        else
            QCoro::waitFor(finder.closeAllFinderWindows());
        QCOMPARE(out.text(), output);
        QVERIFY(files.isEmpty());
        // No window may be closed in any failure.
        QVERIFY(m_fileManager->closedWindows().isEmpty());
    }

    // A file manager that takes the calls and never answers: each operation is under way
    // without holding its caller, gives up on its own and fails as usual.
    void aHungFileManagerIsGivenUpOn_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("output");
        QTest::newRow("windows") << "windows"
                                 << "Failed to get file manager windows\n";
        QTest::newRow("close") << "close"
                               << "Failed to get file manager windows\n";
        // The bus's own words for the missing reply follow.
        QTest::newRow("close all")
            << "closeAll"
            << "Error executing file manager script: {ErrorMessage = \"Can't get "
               "the file manager's windows: ";
    }
    void aHungFileManagerIsGivenUpOn() {
        QFETCH(QString, operation);
        QFETCH(QString, output);
        setWindows({{uri("Plain")}});
        // The file manager now takes calls and never replies to them.
        m_fileManager->setAnswers(false);
        StdoutCapture out;
        FileList files;
        if (operation == u"windows") {
            QCoro::Task<FileList> reading = m_finder->getFinderWindows();
            // Not ready right after the call: the task waits on the bus without blocking its
            // caller.
            QVERIFY(!reading.isReady());
            // The file manager holds exactly one call before waitFor runs the event loop until the
            // manager gives up.
            QTRY_COMPARE(m_fileManager->heldCalls(), 1);
            files = QCoro::waitFor(std::move(reading));
        } else {
            QCoro::Task<> closing =
                operation == u"close" ? m_finder->closeFinderWindow(folder(QStringLiteral("Plain")))
                                      : m_finder->closeAllFinderWindows();
            QVERIFY(!closing.isReady());
            QTRY_COMPARE(m_fileManager->heldCalls(), 1);
            QCoro::waitFor(std::move(closing));
        }
        // Only the start of the text is fixed, since bus error words follow it; the whole must
        // still end in a newline.
        QVERIFY2(out.text().startsWith(output), qPrintable(out.text()));
        QVERIFY(out.text().endsWith(u'\n'));
        QVERIFY(files.isEmpty());
        QVERIFY(m_fileManager->closedWindows().isEmpty());
    }

    void filesFromPathsKeepsEachReadablePathOnce() {
        const QString plain = folder(QStringLiteral("Plain"));
        // Gone does not exist and is dropped, and the repeated Plain is kept once at its first
        // place, giving [Plain, a b#1.txt].
        const FileList files =
            m_finder->filesFromPaths({plain, folder(QStringLiteral("Gone")), plain,
                                      folder(QStringLiteral("Plain/a b#1.txt"))});
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0]->path(), plain);
        QCOMPARE(files[1]->fileName(), QStringLiteral("a b#1.txt"));
    }

    void revealAsksTheFileManager() {
        const FilePtr file =
            makeFile(QUrl::fromLocalFile(folder(QStringLiteral("Plain/a b#1.txt"))));
        QVERIFY(file);
        file->showInFinder();
        // Revealing is asynchronous, so the test polls up to 20 seconds for the file manager to
        // record the call.
        QTRY_COMPARE_WITH_TIMEOUT(m_fileManager->showItemsCalls().size(), 1, 20000);
        const FakeFileManager::ShowItemsCall call = m_fileManager->showItemsCalls().first();
        // The URI names the file itself, encoded, not its folder.
        QCOMPARE(call.uris, QStringList{uri("Plain/a b#1.txt")});
    }

    // With the file manager stopped, revealing a folder opens its parent, here the temporary root,
    // through the recorded desktop.
    void revealOpensTheParentFolderWhenNoFileManagerAnswers() {
        m_fileManager->stop();
        const FilePtr folderFile =
            makeFile(QUrl::fromLocalFile(folder(QStringLiteral("With Spaces"))));
        QVERIFY(folderFile);
        folderFile->showInFinder();
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.opened().size(), 1, 20000);
        QCOMPARE(m_opened.opened().first(), QUrl::fromLocalFile(m_root.path()));
    }

    void sharedInstanceIsTheEnvironmentValue() {
        // finderManager() must return the very object FinderManager::shared() returns.
        QCOMPARE(&finderManager(), &FinderManager::shared());
    }
};

QTEST_MAIN(FinderManagerTest)
#include "FinderManagerTest.moc"
