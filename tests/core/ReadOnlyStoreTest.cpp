// A store that cannot be written: what it holds is shown, changes last until quit, the
// file stays as it was.
#include "StreamCapture.h"
#include "core/Favorite.h"
#include "core/FileBrowserModel.h"
#include "core/PersistenceController.h"
#include "platform/store/FileLock.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ReadOnlyStoreTest : public QObject {
    Q_OBJECT

private slots:
    // The permission changes below only take effect when this succeeds, so the whole case stops if
    // it fails.
    void initTestCase() { QVERIFY(dropFilePermissionOverride()); }

    // A healthy store whose folder went read-only (and was left without its lock file or
    // journal) is opened read-only: favourites are shown, a change stays in memory, one
    // line says why, and nothing is moved aside.
    void healthyStoreInAReadOnlyFolderIsShown_data() {
        QTest::addColumn<bool>("lockFileLeft");
        QTest::newRow("no lock file") << false;
        QTest::newRow("lock file left behind") << true;
    }
    void healthyStoreInAReadOnlyFolderIsShown() {
        QFETCH(bool, lockFileLeft);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DataModel.sqlite"));
        {
            PersistenceController first(file);
            FavoritePtr f = first.viewContext().insert<Favorite>(Favorite::entityName);
            f->setPath(QStringLiteral("/kept"));
            f->setType(QStringLiteral("file"));
            f->setOrder(0);
            // save() gives nothing back on success, hence the negation here and below.
            QVERIFY(!first.viewContext().save());
        }
        if (!lockFileLeft)
            QFile::remove(file + QStringLiteral(".lock"));
        // Read and execute only, so no lock file or journal can be created beside the store.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));

        // stderr goes to a file in the home folder during opening; finish() returns what was
        // written.
        StreamCapture capture(stderr, QDir::home().filePath(QStringLiteral("stderr.txt")));
        auto store = std::make_unique<PersistenceController>(file);
        const QString errors = capture.finish();
        // Exactly one line of explanation.
        QCOMPARE(errors.count(u'\n'), 1);
        QVERIFY2(errors.contains(QStringLiteral("cannot be written")), qPrintable(errors));
        QVERIFY(store->container().isReadOnly());
        QVERIFY(!store->container().isInMemory());
        // The store falls back neither to memory nor to moving the file aside.
        QVERIFY(store->container().movedAsidePath().isEmpty());
        const auto favorites =
            store->viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value;
        QCOMPARE(favorites.size(), 1);
        QCOMPARE(favorites.first()->path(), QStringLiteral("/kept"));

        FavoritePtr added = store->viewContext().insert<Favorite>(Favorite::entityName);
        added->setPath(QStringLiteral("/later"));
        // save() reports no error although the file cannot change. The count of 2 includes the
        // unwritten favourite.
        QVERIFY(!store->viewContext().save()); // kept in memory
        QCOMPARE(store->viewContext().count(Favorite::entityName).value, 2);
        // The store is closed before write permission returns, so the reopen below sees the file
        // as this store left it.
        store.reset();
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
        PersistenceController reopened(file);
        // A count of 1 proves /later never reached the file.
        QCOMPARE(reopened.viewContext().count(Favorite::entityName).value, 1);
    }

    // The promise the program prints holds for every store it does not write: a
    // favourite added shows at once, toggles like any other, and lasts until quit.
    void favouriteAddedToAStoreNotWrittenLastsUntilQuit_data() {
        // Three ways a store goes unwritten: folder, file, or a lock held elsewhere.
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only folder") << "folder";
        QTest::newRow("read-only file") << "file";
        QTest::newRow("lock held by another") << "lock";
    }
    void favouriteAddedToAStoreNotWrittenLastsUntilQuit() {
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DataModel.sqlite"));
        const FilePtr kept =
            File::make(QStringLiteral("kept"), dir.filePath(QStringLiteral("kept")), false, {}, {});
        const FilePtr later = File::make(QStringLiteral("later"),
                                         dir.filePath(QStringLiteral("later")), false, {}, {});
        {
            // The first favourite is saved while the store is still writable.
            PersistenceController first(file);
            FileBrowserModel model(&first.viewContext());
            model.toggleFavorite(kept);
        }
        // other holds the lock file as a second holder would, so this controller cannot take it.
        std::unique_ptr<FileLock> other;
        if (why == u"folder")
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        else if (why == u"file")
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        else
            other = std::make_unique<FileLock>(file + QStringLiteral(".lock"));

        StreamCapture capture(stderr, QDir::home().filePath(QStringLiteral("stderr.txt")));
        auto store = std::make_unique<PersistenceController>(file);
        const QString errors = capture.finish();
        QVERIFY(store->container().isReadOnly());
        // The printed message is not checked for the lock case.
        if (why != u"lock")
            QVERIFY2(
                errors.contains(QStringLiteral("changes are kept only until Brindlequay quits")),
                qPrintable(errors));
        // Reduces each favourite to its last path segment, or an empty string when it has no path.
        const auto paths = [](const FavoriteList& favorites) {
            QStringList out;
            for (const FavoritePtr& f : favorites)
                out << f->path().value_or(QString()).section(u'/', -1);
            return out;
        };
        FileBrowserModel model(&store->viewContext());
        model.toggleFavorite(later);
        // The new favourite is listed ahead of the saved one, and no failure is reported.
        QCOMPARE(paths(model.favorites()), (QStringList{"later", "kept"}));
        QVERIFY(model.failureMessage().isEmpty());
        model.toggleFavorite(later);
        QCOMPARE(paths(model.favorites()), QStringList{"kept"});
        model.toggleFavorite(later);
        // A fresh model over the same context still sees it, so it lives in the context, not in
        // the model.
        QCOMPARE(paths(FileBrowserModel(&store->viewContext()).favorites()),
                 (QStringList{"later", "kept"}));

        // Quitting ends them; the file never changed.
        store.reset();
        // The lock is released before reopening.
        other.reset();
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Write permission is restored so the reopen opens the file normally.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        PersistenceController reopened(file);
        QCOMPARE(paths(FileBrowserModel(&reopened.viewContext()).favorites()), QStringList{"kept"});
    }
};

QTEST_GUILESS_MAIN(ReadOnlyStoreTest)
#include "ReadOnlyStoreTest.moc"
