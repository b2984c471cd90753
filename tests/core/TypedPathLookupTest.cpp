// Typed paths on the listing threads: listed in the folder-contents order, a hung mount
// never holds the search, the same text joins its listing under way, and a late listing
// is shown only while still wanted.
#include "core/TypedPathLookup.h"
#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FolderListing.h"
#include "core/ListingPool.h"
#include "core/PersistenceController.h"
#include "platform/store/UserDefaults.h"
#include "support/FileNames.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace std::chrono_literals;

class TypedPathLookupTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PersistenceController> m_store;
    std::unique_ptr<FileBrowserModel> m_model;
    std::unique_ptr<FileSearchService> m_service;
    std::unique_ptr<TypedPathLookup> m_lookup;
    QSemaphore m_mount; // released: the hung mount answers
    QAtomicInt m_hungReads = 0;

    // Runs one search the way the search box does; true once its completion has come.
    bool searchCompletes(const QString& text) {
        m_model->setSearchText(text);
        bool completed = false;
        m_service->startSearch(text, m_model.get(), {}, [&] { completed = true; });
        return QTest::qWaitFor([&] { return completed; });
    }

private slots:
    void init() {
        ListingJob::setStuckAfter(std::chrono::hours(1)); // no thread is lent unless a test says
        UserDefaults::standard().remove(FileSystemSettingsData::key); // contents by name
        m_store =
            std::make_unique<PersistenceController>(m_dir.filePath(QStringLiteral("s.sqlite")));
        m_model = std::make_unique<FileBrowserModel>(&m_store->viewContext());
        m_service = std::make_unique<FileSearchService>(nullptr);
        // Paths under "/hung" never answer until the mount is released; a short time-out
        // keeps the test quick.
        m_lookup = std::make_unique<TypedPathLookup>(
            [this](const QString& text) {
                if (text.startsWith(u"/hung")) {
                    ++m_hungReads;
                    m_mount.acquire();
                    m_mount.release();
                    return filesForTypedPathNow(QStringLiteral("/"));
                }
                return filesForTypedPathNow(text);
            },
            20ms);
        m_service->setTypedPathLookup(m_lookup.get());
    }
    void cleanup() {
        m_mount.release();
        listingPool().waitForDone();
        QCoreApplication::sendPostedEvents();
        m_mount.acquire();
        m_service.reset();
        m_model.reset();
        m_lookup.reset();
        m_store.reset();
        m_hungReads = 0;
    }

    // The disk hands names out in hash order; the list shows them as browsing would.
    void typedPathsListInTheFolderContentsOrder_data() {
        QTest::addColumn<SortOption>("order");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QStringList byName;
        for (int i = 1; i <= 30; ++i)
            byName << QStringLiteral("file-%1.txt").arg(i);
        byName.insert(0, QStringLiteral("Beta"));
        byName << QStringLiteral("notes.pdf");
        QTest::newRow("by name, the folder") << SortOption::name << "/" << byName;
        QTest::newRow("by name, a name's start")
            << SortOption::name << "/file-2" << byName.mid(2, 1) + byName.mid(20, 10);
        QStringList byKind = byName;
        byKind.removeLast(); // the PDF's type description sorts before plain text's
        byKind.insert(1, QStringLiteral("notes.pdf"));
        QTest::newRow("by kind") << SortOption::kind << "/" << byKind;
    }
    void typedPathsListInTheFolderContentsOrder() {
        QFETCH(SortOption, order);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Beta")));
        for (int i = 30; i >= 1; --i)
            QVERIFY(QFile(folder.filePath(QStringLiteral("file-%1.txt").arg(i)))
                        .open(QIODevice::WriteOnly));
        QVERIFY(QFile(folder.filePath(QStringLiteral("notes.pdf"))).open(QIODevice::WriteOnly));
        AppSettings().setSortContents(order);
        m_service->setTypedPathLookup(nullptr); // the real lookup; its late result shows too

        QVERIFY(searchCompletes(folder.path() + typed));
        QTRY_COMPARE(fileNames(m_model->files()), shown);
    }

    void typedPathsKeepAnsweringWithEveryListingThreadBlocked() {
        const int threads = listingPool().maxThreadCount();
        for (int i = 0; i <= threads; ++i) {
            const QString text = QStringLiteral("/hung/%1").arg(i);
            QVERIFY(searchCompletes(text));
            QCOMPARE(m_model->searchStatus(), SearchStatus::results(0));
            QVERIFY(m_model->files().isEmpty());
        }
        QTRY_COMPARE(m_hungReads.loadRelaxed(), threads); // every thread is stuck

        // A healthy folder still answers (empty while it waits for a thread).
        QVERIFY(searchCompletes(QStringLiteral("/")));
        QCOMPARE(m_model->searchStatus(), SearchStatus::results(0));

        // Typing the same text again joins its listing instead of pinning another thread.
        QVERIFY(searchCompletes(QStringLiteral("/hung/0")));
        QVERIFY(searchCompletes(QStringLiteral("/hung/0")));
        QCOMPARE(m_hungReads.loadRelaxed(), threads);
    }

    void stuckListingsLendThreadsForHealthyFolders() {
        const int threads = listingPool().maxThreadCount();
        for (int i = 0; i < threads; ++i)
            QVERIFY(searchCompletes(QStringLiteral("/hung/%1").arg(i)));
        QTRY_COMPARE(m_hungReads.loadRelaxed(), threads);

        // Once they count as stuck, the next listing gets a thread of its own.
        ListingJob::setStuckAfter(std::chrono::milliseconds(0));
        QVERIFY(searchCompletes(QStringLiteral("/")));
        QTRY_VERIFY(!m_model->files().isEmpty());

        // Lent threads are bounded: more hung paths pin at most four more.
        for (int i = threads; i < threads + 6; ++i)
            QVERIFY(searchCompletes(QStringLiteral("/hung/%1").arg(i)));
        QTRY_COMPARE(m_hungReads.loadRelaxed(), threads + 4);
        QCOMPARE(listingPool().maxThreadCount(), threads + 4);
    }

    void aLateListingIsShownOnlyWhileStillWanted() {
        QVERIFY(searchCompletes(QStringLiteral("/hung/left")));
        QVERIFY(searchCompletes(QStringLiteral("/hung/kept")));
        QTRY_COMPARE(m_hungReads.loadRelaxed(), 2);
        QVERIFY(m_model->files().isEmpty());

        // The mount answers: the listing of the text still in the box is shown, the one
        // typed over is not.
        QSignalSpy shown(m_model.get(), &FileBrowserModel::resultsChanged);
        m_mount.release();
        QTRY_VERIFY(!m_model->files().isEmpty());
        listingPool().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown.count(), 1);
        QCOMPARE(m_model->currentSearchedText(), QStringLiteral("/hung/kept"));
        QCOMPARE(m_model->searchStatus(), SearchStatus::results(m_model->files().size()));
        m_mount.acquire();
    }
};

QTEST_GUILESS_MAIN(TypedPathLookupTest)
#include "TypedPathLookupTest.moc"
