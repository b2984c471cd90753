// The object store: pending changes, fetch order and limits, counts, object URIs,
// atomic saves and recovery from a damaged file.
#include "StreamCapture.h"
#include "core/Favorite.h"
#include "core/FileSearch.h"
#include "core/PersistenceController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {

QStringList paths(const QList<FavoritePtr>& favorites) {
    QStringList out;
    for (const FavoritePtr& f : favorites)
        out << f->path().value_or(QStringLiteral("<none>"));
    return out;
}

// Inserts a favorite of type "file" into the context; it stays pending until the context saves.
// The order value is what the fetch requests below sort by.
FavoritePtr addFavorite(ManagedObjectContext& context, const QString& path, int order) {
    FavoritePtr f = context.insert<Favorite>(Favorite::entityName);
    f->setPath(path);
    f->setType(QStringLiteral("file"));
    f->setOrder(order);
    return f;
}

// Runs SQL on the store file through a second connection, as another program would.
void execOnFile(const QString& file, const char* sql) {
    // This connection is separate from the store's own, so triggers created or dropped here reach
    // the store only through the file.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // The message is copied before sqlite3_free releases it; on success sqlite3_exec leaves it
    // null, and the empty text is used instead.
    const QString why = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    // Closing before the check means a failed statement still leaves no extra connection open on
    // the file.
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

} // namespace

// Each slot checks one behaviour of PersistenceController and its view context. save() returns an
// empty optional on success, which is why successful saves are written as QVERIFY(!save()).
class ObjectStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Tests sharing m_dir use distinct file names; tests that count entries in their folder make a
    // QTemporaryDir of their own so other tests' files are not counted.
    QString storePath(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void changesStayPendingUntilSaved() {
        const QString file = storePath(QStringLiteral("pending.sqlite"));
        {
            // The block destroys this store without saving, so whatever it inserted is dropped
            // with it.
            PersistenceController store(file);
            ManagedObjectContext& context = store.viewContext();
            FavoritePtr a = addFavorite(context, QStringLiteral("/a"), 0);
            QVERIFY(a->isInserted());
            QVERIFY(context.hasChanges());
            // The context sees its own unsaved insert.
            QCOMPARE(context.count(Favorite::entityName).value, 1);
            QCOMPARE(paths(context.fetchAs<Favorite>(Favorite::fetchRequest()).value),
                     QStringList{"/a"});
        }
        {
            // Never saved: the store on disk has nothing.
            PersistenceController store(file);
            QCOMPARE(store.viewContext().count(Favorite::entityName).value, 0);
            addFavorite(store.viewContext(), QStringLiteral("/b"), 0);
            // This save succeeds, so /b is written and nothing stays pending; the reopened store
            // below sees only /b.
            QVERIFY(!store.viewContext().save());
            QVERIFY(!store.viewContext().hasChanges());
        }
        PersistenceController reopened(file);
        QCOMPARE(paths(reopened.viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value),
                 QStringList{"/b"});
    }

    void fetchSortsLimitsAndSeesPendingChanges() {
        PersistenceController store(storePath(QStringLiteral("fetch.sqlite")));
        ManagedObjectContext& context = store.viewContext();
        for (int i = 0; i < 5; ++i)
            addFavorite(context, QStringLiteral("/f%1").arg(i), i);
        // Saving first turns the five favorites into stored rows, so the later edits are pending
        // changes over stored data.
        QVERIFY(!context.save());

        auto request = Favorite::fetchRequest(); // order descending
        QCOMPARE(paths(context.fetchAs<Favorite>(request).value),
                 (QStringList{"/f4", "/f3", "/f2", "/f1", "/f0"}));
        // A limit of 2 on the descending order keeps the two highest orders, 4 and 3.
        request.fetchLimit = 2;
        const auto firstTwo = context.fetchAs<Favorite>(request).value;
        QCOMPARE(paths(firstTwo), (QStringList{"/f4", "/f3"}));
        // One instance per stored object.
        QCOMPARE(context.fetchAs<Favorite>(request).value.first(), firstTwo.first());

        // Unsaved: /f0 raised to the top, /f3 deleted, /new inserted in the middle.
        auto all = context.fetchAs<Favorite>(Favorite::fetchRequest()).value;
        // all runs /f4, /f3, /f2, /f1, /f0, so last() is /f0, now at order 10, and at(1) is /f3.
        // Pending orders become /f0 10, /f4 4, /f2 2, /new 2, /f1 1; the tie at 2 comes out with
        // /f2 ahead of /new.
        all.last()->setOrder(10);
        context.deleteObject(all.at(1));
        addFavorite(context, QStringLiteral("/new"), 2);
        request.fetchLimit = 3;
        QCOMPARE(paths(context.fetchAs<Favorite>(request).value),
                 (QStringList{"/f0", "/f4", "/f2"}));
        // A limit of 0 returns every match.
        request.fetchLimit = 0;
        QCOMPARE(paths(context.fetchAs<Favorite>(request).value),
                 (QStringList{"/f0", "/f4", "/f2", "/new", "/f1"}));
        // Five stored, one deleted and one inserted gives 5, so count includes pending changes;
        // counts are per entity, so FileSearch stays 0.
        QCOMPARE(context.count(Favorite::entityName).value, 5);
        QCOMPARE(context.count(FileSearch::entityName).value, 0);
    }

    void objectUrisArePermanentOnceSaved() {
        const QString file = storePath(QStringLiteral("uri.sqlite"));
        QString savedUri;
        {
            PersistenceController store(file);
            FavoritePtr f = addFavorite(store.viewContext(), QStringLiteral("/x"), 0);
            // Before saving the object carries a temporary URI; the save replaces it with a
            // permanent one that names the entity.
            const QString temporary = f->objectUri();
            QVERIFY(f->isTemporary());
            QVERIFY(!store.viewContext().save());
            savedUri = f->objectUri();
            QVERIFY(savedUri != temporary);
            QVERIFY(savedUri.contains(QStringLiteral("/Favorite/")));
        }
        PersistenceController reopened(file);
        auto fetched = reopened.viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value;
        QCOMPARE(fetched.size(), 1);
        // The permanent URI survives reopening the file, so it can be kept and matched against
        // later.
        QCOMPARE(fetched.first()->objectUri(), savedUri);
        // A deleted row's identifier is never given to a later object.
        reopened.viewContext().deleteObject(fetched.first());
        FavoritePtr next = addFavorite(reopened.viewContext(), QStringLiteral("/y"), 0);
        QVERIFY(!reopened.viewContext().save());
        // The delete and the insert go into one save, and the freed row's identifier must not be
        // handed to /y.
        QVERIFY(next->objectUri() != savedUri);
    }

    void failedSaveWritesNothingAndRollsBack() {
        const QString file = storePath(QStringLiteral("atomic.sqlite"));
        PersistenceController store(file);
        ManagedObjectContext& context = store.viewContext();
        FavoritePtr kept = addFavorite(context, QStringLiteral("/kept"), 0);
        FavoritePtr gone = addFavorite(context, QStringLiteral("/gone"), 1);
        // After this save /gone (order 1) and /kept (order 0) are stored rows.
        QVERIFY(!context.save());

        // The disk refuses one insert of the next save, after its other steps ran.
        execOnFile(file,
                   "CREATE TRIGGER refuse BEFORE INSERT ON FileSearch "
                   "WHEN NEW.searchText = 'boom' BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
        // The failing save carries three kinds of change: an update, a delete and the insert the
        // trigger refuses.
        kept->setOrder(7);
        context.deleteObject(gone);
        FileSearchPtr search = context.insert<FileSearch>(FileSearch::entityName);
        search->setSearchText(QStringLiteral("boom"));

        // The trigger's abort message comes back in the error's description.
        const std::optional<Error> error = context.save();
        QVERIFY(error);
        QVERIFY2(error->description.contains(QStringLiteral("disk says no")),
                 qPrintable(error->description));
        // Rolled back: nothing pending lands later with another save.
        QVERIFY(!context.hasChanges());
        // Rollback returns each object to its stored state: /kept's order goes back to 0, /gone is
        // no longer marked deleted, and the FileSearch is no longer inserted.
        QVERIFY(!kept->isUpdated() && !gone->isDeleted() && !search->isInserted());
        QCOMPARE(kept->order(), 0);
        // Descending order gives /gone (1) before /kept (0), the same as before the failed save.
        QCOMPARE(paths(context.fetchAs<Favorite>(Favorite::fetchRequest()).value),
                 (QStringList{"/gone", "/kept"}));
        {
            // A second controller reads the file itself, showing that no step of the failed save
            // reached disk.
            PersistenceController other(file);
            const auto onDisk =
                other.viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value;
            QCOMPARE(paths(onDisk), (QStringList{"/gone", "/kept"}));
            // last() is /kept, whose stored order is still 0, not 7.
            QCOMPARE(onDisk.last()->order(), 0);
            QCOMPARE(other.viewContext().count(FileSearch::entityName).value, 0);
        }

        // Once the disk accepts, the next save writes only its own change.
        execOnFile(file, "DROP TRIGGER refuse");
        // Only this update is pending: /kept at 5 now sorts above /gone at 1, and no FileSearch
        // row appears, so the rolled-back insert is not replayed.
        kept->setOrder(5);
        QVERIFY(!context.save());
        PersistenceController other(file);
        const auto onDisk = other.viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value;
        QCOMPARE(paths(onDisk), (QStringList{"/kept", "/gone"}));
        QCOMPARE(onDisk.first()->order(), 5);
        QCOMPARE(other.viewContext().count(FileSearch::entityName).value, 0);
    }

    // Anything but a regular file in the place of the lock or a journal file is said
    // on standard error and moved aside: the store is written again, at this start
    // and the next.
    void oddFileBesideTheStoreIsMovedAside_data() {
        // suffix is appended to the store's file name; kind says what is put under that name: a
        // folder, a FIFO or a symbolic link.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder as the lock") << ".lock"
                                            << "folder";
        QTest::newRow("link as the lock") << ".lock"
                                          << "link";
        QTest::newRow("folder as the journal") << "-wal"
                                               << "folder";
        QTest::newRow("FIFO as the journal") << "-wal"
                                             << "fifo";
        QTest::newRow("FIFO as the shared memory") << "-shm"
                                                   << "fifo";
    }
    void oddFileBesideTheStoreIsMovedAside() {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DataModel.sqlite"));
        {
            // The first store saves /kept so there is data that must outlive the odd file.
            PersistenceController first(file);
            addFavorite(first.viewContext(), QStringLiteral("/kept"), 0);
            QVERIFY(!first.viewContext().save());
        }
        const QString odd = file + suffix;
        // Whatever the first store left under that name is removed, since mkdir, mkfifo and
        // symlink need the name free.
        QFile::remove(odd);
        const QByteArray name = QFile::encodeName(odd);
        // Any kind other than folder or fifo makes a symbolic link, here to a target that is not
        // in the folder.
        if (kind == u"folder")
            QVERIFY(QDir().mkpath(odd));
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else
            QCOMPARE(::symlink("elsewhere", name.constData()), 0);

        // Standard error goes to a file only while the store opens; finish() returns what was
        // written.
        StreamCapture capture(stderr, dir.filePath(QStringLiteral("stderr.txt")));
        auto store = std::make_unique<PersistenceController>(file);
        const QString errors = capture.finish();
        QVERIFY2(errors.contains(odd + QStringLiteral(" is not a regular file: moved aside")),
                 qPrintable(errors));
        QVERIFY(!errors.contains(QStringLiteral("another Brindlequay")));
        // The store opens writable, not as a read-only fallback.
        QVERIFY(!store->container().isReadOnly());
        // QDir::System is needed for a moved-aside FIFO to be listed; exactly one entry means only
        // the odd item was moved, not the store file as well.
        QCOMPARE(QDir(dir.path())
                     .entryList({QStringLiteral("*.damaged-*")}, QDir::AllEntries | QDir::System)
                     .size(),
                 1);
        // The store file stayed in place, so the saved /kept is still there.
        QCOMPARE(paths(store->viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value),
                 QStringList{"/kept"});
        addFavorite(store->viewContext(), QStringLiteral("/after"), 1);
        QVERIFY(!store->viewContext().save());
        // Destroying the store closes the file before it is opened again below.
        store.reset();

        StreamCapture again(stderr, dir.filePath(QStringLiteral("stderr2.txt")));
        PersistenceController reopened(file);
        // The second start writes nothing to standard error: nothing odd is left beside the store.
        QCOMPARE(again.finish(), QString());
        // /after (order 1) sorts before /kept (order 0).
        QCOMPARE(paths(reopened.viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value),
                 (QStringList{"/after", "/kept"}));
    }

    // Another connection is mid-write when the store opens: it waits, and neither moves
    // the file aside nor takes it for damaged.
    void busyStoreIsWaitedForNotMovedAside() {
        // A folder of its own, so the damaged-* check sees only this test's files.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DataModel.sqlite"));
        {
            PersistenceController first(file);
            addFavorite(first.viewContext(), QStringLiteral("/kept"), 0);
            QVERIFY(!first.viewContext().save());
        }
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &writer), SQLITE_OK);
        // The exclusive transaction locks the file against other connections, so opening the store
        // has to wait for it.
        QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The thread commits after 300 ms, while the constructor below is still waiting on the
        // lock.
        std::thread release([writer] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
        });
        PersistenceController store(file);
        // Joining before closing makes sure the commit has run and the thread no longer uses the
        // writer's connection.
        release.join();
        sqlite3_close(writer);

        // No moved-aside path, no load error and a writable store show that the wait ended
        // normally and was not treated as damage.
        QVERIFY(store.container().movedAsidePath().isEmpty());
        QVERIFY(!store.container().loadError());
        QVERIFY(!store.container().isReadOnly());
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
        const auto favorites =
            store.viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value;
        QCOMPARE(paths(favorites), QStringList{"/kept"});
    }

    // A second launch opens the same file while the first runs: it reads everything,
    // writes nothing, and the first keeps saving.
    void secondHolderReadsAndNeverWrites() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DataModel.sqlite"));
        // first stays open for the whole test, holding the file while the second controller opens
        // it.
        PersistenceController first(file);
        addFavorite(first.viewContext(), QStringLiteral("/first"), 0);
        QVERIFY(!first.viewContext().save());

        StreamCapture capture(stderr, dir.filePath(QStringLiteral("stderr.txt")));
        auto second = std::make_unique<PersistenceController>(file);
        // Whatever the second start writes to standard error is taken off and not checked.
        capture.finish();
        QVERIFY(second->container().isReadOnly());
        QVERIFY(!second->container().isInMemory());
        QVERIFY(second->container().movedAsidePath().isEmpty());
        // Matching store identifiers show both controllers opened the same store.
        QCOMPARE(second->container().storeIdentifier(), first.container().storeIdentifier());
        QCOMPARE(paths(second->viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value),
                 QStringList{"/first"});
        // Its changes stay in memory, never in the file.
        addFavorite(second->viewContext(), QStringLiteral("/second"), 1);
        // The save still reports no error although the file is left alone; the count of 2 comes
        // from the second context's memory.
        QVERIFY(!second->viewContext().save());
        QCOMPARE(second->viewContext().count(Favorite::entityName).value, 2);
        // Closing the second holder must leave the first able to write.
        second.reset();

        addFavorite(first.viewContext(), QStringLiteral("/later"), 1);
        QVERIFY(!first.viewContext().save());
        QStringList kept =
            paths(first.viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value);
        // Sorted so the check does not depend on fetch order.
        kept.sort();
        QCOMPARE(kept, (QStringList{"/first", "/later"}));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
    }

    void damagedStoreIsMovedAsideAndReplaced_data() {
        // garbage is the content written in the store's place; kind says whether a file, a folder
        // or a FIFO takes that place.
        QTest::addColumn<QByteArray>("garbage");
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database")
            << QByteArray("this is no store\n").repeated(300) << QStringLiteral("file");
        // The first 16 bytes are the SQLite header string, so the file looks like a database until
        // the rest, 4080 bytes of 0xff, is read.
        QTest::newRow("damaged header")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff')
            << QStringLiteral("file");
        QTest::newRow("a folder in its place") << QByteArray() << QStringLiteral("folder");
        QTest::newRow("a FIFO in its place") << QByteArray() << QStringLiteral("fifo");
    }
    void damagedStoreIsMovedAsideAndReplaced() {
        QFETCH(QByteArray, garbage);
        QFETCH(QString, kind);
        const bool asFolder = kind == QLatin1String("folder");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DataModel.sqlite"));
        if (asFolder) {
            // A folder with something inside lets the test check that the folder is moved whole.
            QVERIFY(QDir().mkpath(file + QStringLiteral("/inside")));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }

        StreamCapture capture(stderr, dir.filePath(QStringLiteral("stderr.txt")));
        auto store = std::make_unique<PersistenceController>(file);
        const QString errors = capture.finish();

        // The damage is reported on standard error, in a message beginning with "Error: ".
        QVERIFY2(errors.startsWith(QStringLiteral("Error: ")), qPrintable(errors));
        QVERIFY(store->container().loadError());
        // The damaged file is replaced by a new file, not by an in-memory store.
        QVERIFY(!store->container().isInMemory());
        // The user's file is kept, untouched, beside the new store.
        const QString aside = store->container().movedAsidePath();
        QVERIFY(aside.startsWith(file + QStringLiteral(".damaged-")));
        if (asFolder) {
            QVERIFY(QFileInfo(aside + QStringLiteral("/inside")).isDir());
        } else if (kind == QLatin1String("fifo")) {
            // The FIFO is moved as it is: it exists under the new name and is still not a regular
            // file.
            QVERIFY(QFileInfo(aside).exists() && !QFileInfo(aside).isFile());
        } else {
            QFile moved(aside);
            QVERIFY(moved.open(QIODevice::ReadOnly));
            // The moved file keeps its bytes exactly.
            QCOMPARE(moved.readAll(), garbage);
        }
        // The new store works and keeps what is saved.
        addFavorite(store->viewContext(), QStringLiteral("/after"), 0);
        QVERIFY(!store->viewContext().save());
        store.reset();
        PersistenceController reopened(file);
        // On the next start the new file opens without a load error and holds the one saved
        // favorite.
        QVERIFY(!reopened.container().loadError());
        QCOMPARE(reopened.viewContext().count(Favorite::entityName).value, 1);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application, which nothing here needs.
QTEST_GUILESS_MAIN(ObjectStoreTest)
#include "ObjectStoreTest.moc"
