// The browsing model: showing results, selection, folder walks, sorts, favourites.
#include "StreamCapture.h"
#include "core/FileBrowserModel.h"
#include "core/FolderListing.h"
#include "core/ListingPool.h"
#include "core/PersistenceController.h"
#include "platform/FileUrl.h"
#include "platform/NaturalOrder.h"
#include "support/FileNames.h"
#include "support/FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <sqlite3.h>

namespace {

// Lets the folder reads the model started finish and their results arrive, and any
// reads those start in turn.
void drainTasks() {
    // Each round waits for the reads on the pool and then delivers their posted results, which may
    // start more reads; a fixed number of rounds bounds how deep that chain can go.
    for (int i = 0; i < 20; ++i) {
        listingPool().waitForDone();
        QCoreApplication::sendPostedEvents();
    }
}

QStringList names(const FileList& files) {
    return fileNames(files);
}

FilePtr fileNamed(const QString& name, bool folder = false) {
    // The path sits under a folder that is not created in the tree, so these files exist only as
    // objects; the flag marks folders.
    return File::make(name, QStringLiteral("/nowhere/") + name, folder, std::nullopt, std::nullopt);
}

// Both sort settings go through their stored records, which the model reads.
void setSorts(SortOption results, SortOption contents) {
    CodableAppStorage<SearchSettingsData>().modify([&](auto& s) { s.sortResults = results; });
    CodableAppStorage<FileSystemSettingsData>().modify([&](auto& s) { s.sortContents = contents; });
}

QList<qint32> orders(const FavoriteList& favorites) {
    QList<qint32> out;
    for (const FavoritePtr& f : favorites)
        out << f->order();
    return out;
}

QStringList favoritePaths(const FavoriteList& favorites) {
    QStringList out;
    // A favourite without a path shows as an empty string.
    for (const FavoritePtr& f : favorites)
        out << f->path().value_or(QString());
    return out;
}

} // namespace

class BrowserModelTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_tree;
    std::unique_ptr<PersistenceController> m_store;
    // Counts stores so each test gets a new SQLite file, while the count still names the current
    // one.
    int m_storeNumber = 0;

    QString at(const QString& relative) const { return m_tree.filePath(relative); }
    void make(const QString& relative) const {
        // A trailing slash means a folder; anything else gets its parent folders made and one byte
        // written.
        if (relative.endsWith(u'/')) {
            QDir().mkpath(at(relative));
            return;
        }
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile f(at(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    FilePtr real(const QString& relative) const {
        return makeFile(FileUrl::fromPathText(at(relative)));
    }

private slots:
    void initTestCase() {
        // "kinds" holds five entries of different types for the sort tests; "empty" has none;
        // "fav" holds the favourites' targets.
        for (const char* p : {"F/a.txt", "F/S/s1.txt", "X.txt", "kinds/Folder/", "kinds/doc.pdf",
                              "kinds/b.txt", "kinds/a.txt", "kinds/0none", "empty/", "fav/one.txt",
                              "fav/two/", "fav/three.txt", "fav/four.txt"})
            make(QString::fromLatin1(p));
    }
    void init() {
        // Reset per test, because setSorts writes to stored settings that outlive a single test.
        setSorts(SortOption::relevance, SortOption::name);
        m_store = std::make_unique<PersistenceController>(
            m_tree.filePath(QStringLiteral("store%1.sqlite").arg(++m_storeNumber)));
    }
    void cleanup() {
        // Drained before the store goes, so no folder read still in flight outlives it.
        drainTasks();
        m_store.reset();
    }

    void setResultsShowsTheListInTheChosenOrder_data() {
        QTest::addColumn<SortOption>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("relevance keeps the given order")
            << SortOption::relevance << QStringList{"A", "B", "C", "D"};
        QTest::newRow("folders first, stable")
            << SortOption::foldersFirst << QStringList{"B", "D", "A", "C"};
    }
    void setResultsShowsTheListInTheChosenOrder() {
        QFETCH(SortOption, sort);
        QFETCH(QStringList, expected);
        setSorts(sort, SortOption::name);
        FileBrowserModel model(&m_store->viewContext());
        model.setSearchText(QStringLiteral("query"));
        model.setShowActions(true);
        model.setResults(
            {fileNamed("A"), fileNamed("B", true), fileNamed("C"), fileNamed("D", true)},
            ResultType::search);
        QCOMPARE(names(model.files()), expected);
        QCOMPARE(model.results(), model.files());
        QCOMPARE(model.searchStatus(), SearchStatus::results(4));
        QCOMPARE(model.currentSearchedText(), QStringLiteral("query"));
        // The first entry is selected, the model is at the top level, and showing results closes
        // the actions palette.
        QCOMPARE(model.selectedFile(), model.files().first());
        QVERIFY(model.root());
        QVERIFY(!model.showActions());

        // Each appended batch moves the selection back to the first entry.
        model.selectNext();
        model.appendResults({fileNamed("E", true), fileNamed("G")});
        QCOMPARE(model.selectedFile(), model.files().first());
        QCOMPARE(model.files().size(), 6);
        QCOMPARE(model.searchStatus(), SearchStatus::results(4)); // status left alone
        // The folder E joins the folders and G joins the files, each after the entries already
        // shown.
        if (sort == SortOption::foldersFirst)
            QCOMPARE(names(model.files()), (QStringList{"B", "D", "E", "A", "C", "G"}));
    }

    void emptyResultsAreNotTheHomeScreen() {
        FileBrowserModel model(&m_store->viewContext());
        model.setShowActions(true);
        // An empty result list still counts as shown results with a zero count; only resetResults
        // with noResults goes back to the home state.
        model.setResults({}, ResultType::search);
        QCOMPARE(model.searchStatus(), SearchStatus::results(0));
        QVERIFY(!model.selectedFile());
        QVERIFY(model.root());
        QVERIFY(!model.showActions());
        QVERIFY(model.showsResults());
        model.resetResults(false, SearchStatus::noResults());
        QVERIFY(!model.showsResults());
    }

    void selectionStaysWithinTheList() {
        FileBrowserModel model(&m_store->viewContext());
        model.selectNext(); // nothing selected: nothing happens
        model.selectPrevious();
        QVERIFY(!model.selectedFile());
        model.setResults({real("X.txt"), real("F")}, ResultType::search);
        const FilePtr first = model.files().at(0), last = model.files().at(1);
        // At the first entry, selectPrevious stays there; the second selectNext at the last entry
        // also stays.
        model.selectPrevious();
        QCOMPARE(model.selectedFile(), first);
        model.selectNext();
        model.selectNext();
        QCOMPARE(model.selectedFile(), last);
        drainTasks();
        // Selecting the last entry again lists its entries again.
        model.setDetails({});
        model.selectNext();
        drainTasks();
        QCOMPARE(names(model.details()), (QStringList{"a.txt", "S"}));
    }

    void browsingWalkInAndBackOut() {
        FileBrowserModel model(&m_store->viewContext());
        model.setSearchText(QStringLiteral("stuff"));
        model.setResults({real("F"), real("X.txt")}, ResultType::search);
        const FilePtr f = model.selectedFile();
        drainTasks();
        QCOMPARE(names(model.details()), (QStringList{"a.txt", "S"}));

        model.enterFolder(); // opens F: its first entry is selected
        drainTasks();
        QCOMPARE(names(model.files()), (QStringList{"a.txt", "S"}));
        QCOMPARE(model.selectedFile()->fileName(), QStringLiteral("a.txt"));
        // Inside a folder the search text shows the folder's display path, and root turns false.
        QCOMPARE(model.searchText(), f->displayPath());
        QVERIFY(!model.root());

        model.selectNext();
        const FilePtr s = model.selectedFile();
        QCOMPARE(s->fileName(), QStringLiteral("S"));
        drainTasks();
        model.enterFolder();
        drainTasks();
        QCOMPARE(names(model.files()), QStringList{"s1.txt"});
        QCOMPARE(model.searchText(), s->displayPath());

        // Going back restores the parent listing, selects the folder just left, and shows its
        // contents as details again.
        model.goBack();
        drainTasks();
        QCOMPARE(names(model.files()), (QStringList{"a.txt", "S"}));
        QCOMPARE(model.selectedFile(), s);
        QCOMPARE(model.searchText(), f->displayPath());
        QVERIFY(!model.root());
        QCOMPARE(names(model.details()), QStringList{"s1.txt"});

        // At the top level the original results, selection and typed text "stuff" come back.
        model.goBack();
        drainTasks();
        QCOMPARE(model.files(), model.results());
        QCOMPARE(model.selectedFile(), f);
        QCOMPARE(model.searchText(), QStringLiteral("stuff"));
        QVERIFY(model.root());

        model.goBack(); // from the top level: back home
        QCOMPARE(model.searchStatus(), SearchStatus::noResults());
        QVERIFY(model.searchText().isEmpty());
        QVERIFY(model.files().isEmpty() && model.results().isEmpty() && model.details().isEmpty());
        QVERIFY(!model.selectedFile());
    }

    void aBlockedFolderReadLeavesTheModelFreeAndIsDroppedOnceLeft() {
        FileBrowserModel model(&m_store->viewContext());
        QSemaphore unblock;
        QAtomicInt slowReads = 0;
        // The lister replaced here counts the reads of F and blocks each one on the semaphore
        // until released; other folders are listed at once.
        model.folderReader().setLister(
            [&](const FilePtr& folder, const auto& cancelled, const auto&) -> FileList {
                if (folder->fileName() == u"F") {
                    ++slowReads;
                    unblock.acquire(); // a hung mount
                }
                return listFolder(folder->path(), folder, cancelled);
            });
        const FilePtr slow = real("F"), other = real("kinds");
        model.setResults({slow, other}, ResultType::search);
        QCOMPARE(model.selectedFile(), slow); // the selection first
        QTRY_COMPARE(slowReads.loadRelaxed(), 1);
        QVERIFY(model.details().isEmpty());

        // Selecting the folder again while it is read joins that read.
        model.setSelectedFile(slow);
        model.selectedFileDidChange();
        QCoreApplication::sendPostedEvents();
        // The count stays at 1: no second read of F was started.
        QCOMPARE(slowReads.loadRelaxed(), 1);

        // Another folder is read while the first one still hangs.
        model.selectNext();
        QCOMPARE(model.selectedFile(), other);
        // kinds has five entries, shown while F is still blocked.
        QTRY_COMPARE(model.details().size(), 5);
        const FileList shown = model.details();

        // The hung read comes back late, for a selection that has moved on: dropped.
        unblock.release();
        drainTasks();
        QCOMPARE(model.details(), shown);
        // The late listing of F fills neither the details nor F's children.
        QVERIFY(slow->children().isEmpty());
        QCOMPARE(slowReads.loadRelaxed(), 1);
    }

    void aLongFolderShowsItsFirstEntriesThenAllOfThem() {
        setSorts(SortOption::relevance, SortOption::name);
        FileBrowserModel model(&m_store->viewContext());
        QSemaphore rest;
        // This lister reports every entry but a.txt early through firstEntries, then waits on the
        // semaphore before returning the full listing.
        model.folderReader().setLister(
            [&](const FilePtr& folder, const auto& cancelled, const auto& firstEntries) {
                const FileList all = listFolder(folder->path(), folder, cancelled);
                FileList first;
                for (const FilePtr& f : all)
                    if (f->fileName() != u"a.txt")
                        first << f;
                firstEntries(first);
                rest.acquire();
                return all;
            });
        const FilePtr kinds = real("kinds");
        model.setResults({kinds}, ResultType::search);
        // The early entries, in name order, without a.txt.
        QTRY_COMPARE(names(model.details()), (QStringList{"0none", "b.txt", "doc.pdf", "Folder"}));

        // Opened before the rest is read: the list shown is the first entries, and the
        // whole folder replaces it when read, the selection kept.
        model.enterFolder();
        QTRY_COMPARE(names(model.files()), (QStringList{"0none", "b.txt", "doc.pdf", "Folder"}));
        const FilePtr opened = model.selectedFile();
        QCOMPARE(opened->fileName(), QStringLiteral("0none"));
        QVERIFY(!model.root());
        rest.release();
        QTRY_COMPARE(names(model.files()),
                     (QStringList{"0none", "a.txt", "b.txt", "doc.pdf", "Folder"}));
        QCOMPARE(model.selectedFile(), opened);
        // The full listing also fills the folder's children, all five.
        QCOMPARE(kinds->children().size(), 5);
        drainTasks();
    }

    void enteringAFileOrAnEmptyFolderDoesNothing_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("file") << "X.txt";
        QTest::newRow("empty folder") << "empty";
    }
    void enteringAFileOrAnEmptyFolderDoesNothing() {
        QFETCH(QString, entry);
        FileBrowserModel model(&m_store->viewContext());
        model.setResults({real(entry)}, ResultType::search);
        drainTasks();
        const FileList files = model.files();
        model.enterFolder();
        drainTasks();
        QCOMPARE(model.files(), files);
        // The listing stays the same and the model stays at the top level, with no detail
        // selected.
        QVERIFY(model.root());
        QVERIFY(!model.selectedDetail());
    }

    void folderContentsSortByNameOrKind_data() {
        QTest::addColumn<SortOption>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name") << SortOption::name
                              << QStringList{"0none", "a.txt", "b.txt", "doc.pdf", "Folder"};
        // Folders, then by type description ("PDF document" before "Plain text"), then
        // name; the file without a type is placed by name.
        QTest::newRow("kind") << SortOption::kind
                              << QStringList{"Folder", "0none", "doc.pdf", "a.txt", "b.txt"};
    }
    void folderContentsSortByNameOrKind() {
        QFETCH(SortOption, sort);
        QFETCH(QStringList, expected);
        setSorts(SortOption::relevance, sort);
        FileBrowserModel model(&m_store->viewContext());
        model.setResults({real("kinds")}, ResultType::search);
        drainTasks();
        QCOMPARE(names(model.details()), expected);
        QCOMPARE(model.selectedFile()->children().size(), 5);
    }

    void longListsSortAsShortOnesDo() {
        // Long lists are keyed and sorted in runs on several threads, then merged.
        FileList files;
        // Names repeat across mixed case and accents to test ties. For example, i = 0 gives
        // "Report0", a folder since 0 % 5 == 0, and i = 1 gives "report" plus 7919 % 5000 = 2919,
        // a file.
        const QStringList stems{"Report", "report", "résumé", "Resume", "Ångström", "zeta", "Zeta"};
        for (int i = 0; i < 20000; ++i)
            files << fileNamed(stems.at(i % stems.size()) + QString::number((i * 7919) % 5000),
                               i % 5 == 0);
        const NaturalOrder order;
        for (SortOption option : {SortOption::name, SortOption::kind}) {
            // One comparison at a time, as short lists are sorted.
            FileList expected = files;
            // For these files the expected kind order is folders first, then the natural name
            // order, and the name sort is the name order alone.
            std::stable_sort(
                expected.begin(), expected.end(), [&](const FilePtr& a, const FilePtr& b) {
                    if (option == SortOption::kind && a->isDirectory() != b->isDirectory())
                        return a->isDirectory();
                    return order.less(a->fileName(), b->fileName());
                });
            // The fast sort must match element for element, which includes keeping the given order
            // of names that compare equal.
            QCOMPARE(FileBrowserModel::sortedByContents(files, option), expected);
        }
    }

    void favoritesToggleAndRenumber() {
        FileBrowserModel model(&m_store->viewContext());
        const QStringList relatives{"fav/one.txt", "fav/two", "fav/three.txt"};
        for (const QString& r : relatives)
            model.toggleFavorite(real(r));
        // The newest is first, with the count before it as its order.
        QCOMPARE(favoritePaths(model.favorites()),
                 (QStringList{at("fav/three.txt"), at("fav/two"), at("fav/one.txt")}));
        QCOMPARE(orders(model.favorites()), (QList<qint32>{2, 1, 0}));
        // A favourite's type is "folder" or "file" according to what it points at.
        QCOMPARE(model.favorites().at(1)->type(), QStringLiteral("folder"));
        QCOMPARE(model.favorites().at(0)->type(), QStringLiteral("file"));

        model.toggleFavorite(real("fav/two")); // a new File object for the same path
        QCOMPARE(favoritePaths(model.favorites()),
                 (QStringList{at("fav/three.txt"), at("fav/one.txt")}));
        // After removal the two left are renumbered 1 and 0.
        QCOMPARE(orders(model.favorites()), (QList<qint32>{1, 0}));

        // Stored, not only in memory.
        FileBrowserModel other(&m_store->viewContext());
        QCOMPARE(favoritePaths(other.favorites()), favoritePaths(model.favorites()));
        // Toggling favourites does not make them the shown list.
        QCOMPARE(model.searchStatus(), SearchStatus::noResults()); // not shown as the list
    }

    // The disk fills while the program runs: a press that cannot be saved changes
    // nothing, the panel's line says why, and nothing of it lands later with another save.
    void favouriteChangesOnAFullDiskAreRolledBack() {
        // The current test's store file, reopened at the end to check what was really saved.
        const QString file = m_tree.filePath(QStringLiteral("store%1.sqlite").arg(m_storeNumber));
        FileBrowserModel model(&m_store->viewContext());
        model.toggleFavorite(real("fav/one.txt"));
        model.toggleFavorite(real("fav/three.txt"));
        const QStringList before{at("fav/three.txt"), at("fav/one.txt")};
        {
            // While full is in scope the disk has no room, so all four changes below fail to save,
            // including the move.
            const FullDisk full;
            QVERIFY(full.ok());
            model.toggleFavorite(real("fav/two"));
            model.toggleFavorite(real("fav/two"));
            model.toggleFavorite(real("fav/one.txt"));
            model.moveFavorites({1}, 0);
        }
        QVERIFY2(model.failureMessage().startsWith(QStringLiteral("The favorites could not be ")),
                 qPrintable(model.failureMessage()));
        // The failed changes are undone in the context too, leaving nothing pending for a later
        // save to carry along.
        QVERIFY(!m_store->viewContext().hasChanges());
        QCOMPARE(favoritePaths(model.favorites()), before);
        QCOMPARE(orders(model.favorites()), (QList<qint32>{1, 0}));

        // Room again: the next press saves only itself.
        model.toggleFavorite(real("fav/four.txt"));
        QVERIFY(model.failureMessage().isEmpty());
        const QStringList expected = QStringList{at("fav/four.txt")} + before;
        QCOMPARE(favoritePaths(model.favorites()), expected);
        QCOMPARE(orders(model.favorites()), (QList<qint32>{2, 1, 0}));
        // Reopening the store from its file shows what was written, not what is held in memory.
        m_store = std::make_unique<PersistenceController>(file);
        FileBrowserModel reopened(&m_store->viewContext());
        QCOMPARE(favoritePaths(reopened.favorites()), expected);
        QCOMPARE(orders(reopened.favorites()), (QList<qint32>{2, 1, 0}));
    }

    void favoritesMove_data() {
        QTest::addColumn<QList<int>>("sources");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("expected");
        // The destination is an index in the list before the move: from a, b, c, d, moving rows 3
        // and 0 to 2 puts a then d before c, giving b, a, d, c.
        QTest::newRow("last to the top") << QList<int>{3} << 0 << QStringList{"d", "a", "b", "c"};
        QTest::newRow("first to the end") << QList<int>{0} << 4 << QStringList{"b", "c", "d", "a"};
        QTest::newRow("first before the third")
            << QList<int>{0} << 2 << QStringList{"b", "a", "c", "d"};
        QTest::newRow("two rows, kept in order")
            << QList<int>{3, 0} << 2 << QStringList{"b", "a", "d", "c"};
    }
    void favoritesMove() {
        QFETCH(QList<int>, sources);
        QFETCH(int, destination);
        QFETCH(QStringList, expected);
        FileBrowserModel model(&m_store->viewContext());
        // Each toggle puts the new favourite first, so adding d to a leaves a, b, c, d from the
        // top.
        for (const char* name : {"d", "c", "b", "a"}) // a ends up first
            model.toggleFavorite(fileNamed(QString::fromLatin1(name)));
        model.moveFavorites(sources, destination);
        QStringList shown;
        for (const QString& p : favoritePaths(model.favorites()))
            shown << p.section(u'/', -1);
        QCOMPARE(shown, expected);
        // After any move the orders are renumbered from the count down, top to bottom.
        QCOMPARE(orders(model.favorites()), (QList<qint32>{3, 2, 1, 0}));
    }

    void favoritesShownAsTheListLeaveOutMissingFiles() {
        FileBrowserModel model(&m_store->viewContext());
        model.toggleFavorite(real("fav/one.txt"));
        model.toggleFavorite(fileNamed("gone.txt"));
        model.toggleFavorite(real("fav/two"));
        QCOMPARE(model.favorites().size(), 3);

        model.setResultType(ResultType::favorites);
        // Shown as the list, favourites whose files do not exist are left out, so only two of the
        // three appear, the newest first.
        model.fetchFavorites();
        drainTasks();
        QCOMPARE(names(model.files()), (QStringList{"two", "one.txt"}));
        QCOMPARE(model.searchStatus(), SearchStatus::results(2));
        QCOMPARE(model.resultType(), ResultType::favorites);
        QCOMPARE(model.selectedFile()->fileName(), QStringLiteral("two"));

        // A change while they are shown rebuilds the list.
        model.toggleFavorite(model.files().last());
        drainTasks();
        QCOMPARE(names(model.files()), QStringList{"two"});
        QCOMPARE(model.favorites().size(), 2);
    }

    void failedFavoriteSavePrintsAndKeepsTheList() {
        FileBrowserModel model(&m_store->viewContext());
        model.toggleFavorite(real("fav/one.txt"));
        {
            sqlite3* db = nullptr;
            // A second connection to the store's file adds a trigger that aborts every insert into
            // Favorite with the message "full".
            sqlite3_open(QFile::encodeName(m_store->container().filePath()).constData(), &db);
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TRIGGER refuse BEFORE INSERT ON Favorite BEGIN "
                                  "SELECT RAISE(ABORT, 'full'); END",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        // Standard output goes to a file while capture is active, so the printed error can be read
        // back.
        StreamCapture capture(stdout, m_tree.filePath(QStringLiteral("stdout.txt")));
        model.toggleFavorite(real("fav/two"));
        const QString printed = capture.finish();
        QVERIFY2(printed.startsWith(QStringLiteral("Error toggling favorite: Error Domain=")),
                 qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("full")));
        // The failed save leaves the favourites as they were, with only the first one.
        QCOMPARE(favoritePaths(model.favorites()), QStringList{at("fav/one.txt")});
    }
};

QTEST_GUILESS_MAIN(BrowserModelTest)
#include "BrowserModelTest.moc"
