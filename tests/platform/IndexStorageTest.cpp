// The index file on disk: one writer among processes, damage found and healed, and a
// cache folder that cannot hold it.
#include "../core/StreamCapture.h"
#include "IndexFixture.h"
#include "platform/index/IndexStore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {
// The file at `path` is still the one `held` has open (not deleted, not replaced).
bool sameFile(const QFile& held, const QString& path) {
    struct stat open, named;
    return ::fstat(held.handle(), &open) == 0 && open.st_nlink > 0 &&
           ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_ino == named.st_ino && open.st_dev == named.st_dev;
}

// Overwrites every page of the text content's tables with garbage, after moving the
// journal's pages into the file.
void overwriteContentPages(const QString& database) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db,
                                "SELECT pageno FROM dbstat WHERE name LIKE 'content%' "
                                "AND name <> 'content_config'",
                                -1, &st, nullptr),
             SQLITE_OK);
    QList<qint64> pages;
    while (sqlite3_step(st) == SQLITE_ROW)
        pages.append(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    QVERIFY(!pages.isEmpty());
    QFile file(database);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    for (qint64 page : pages) {
        QVERIFY(file.seek((page - 1) * pageSize));
        file.write(QByteArray(pageSize, '\x5a'));
    }
}
void execOnDatabase(const QString& database, const QByteArray& sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}
} // namespace

class IndexStorageTest : public QObject {
    Q_OBJECT

private slots:
    // A second launch starts while the first has only begun: it neither deletes nor
    // rewrites the first one's file, and both search.
    void secondIndexOnTheSameFilesChangesNothing() {
        IndexFixture f;
        for (int i = 0; i < 300; ++i)
            f.make(QStringLiteral("d%1/file%2.txt").arg(i % 20).arg(i));
        // The first has opened its (still empty) file and has no rules yet.
        f.index = std::make_unique<FileIndex>(f.databasePath());
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(f.databasePath()) && clock.elapsed() < 20000)
            QThread::yieldCurrentThread();
        QFile held(f.databasePath());
        QVERIFY(held.open(QIODevice::ReadOnly));

        FileIndex second(f.databasePath());
        QSignalSpy secondCrawled(&second, &FileIndex::crawlFinished);
        second.setRules({{f.root(), true}});
        QVERIFY(secondCrawled.wait(20000));
        QVERIFY(sameFile(held, f.databasePath()));

        f.setRules({{f.root(), true}});
        QCOMPARE(f.search(QStringLiteral("file299")), QStringList{"d19/file299.txt"});
        QCOMPARE(second.status().entries, f.index->status().entries);
        second.close();
        f.index.reset();
        QVERIFY(sameFile(held, f.databasePath()));

        // What the first saved is there for the next start.
        f.open();
        QVERIFY(f.index->status().loadedFromDisk);
        QCOMPARE(f.search(QStringLiteral("file299")), QStringList{"d19/file299.txt"});
    }

    // Damage in the text content's pages is found, said once, and healed: found on load
    // by the whole-file check, or while running by a failing content query.
    void damagedContentIsRebuilt_data() {
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("found on load") << false;
        QTest::newRow("found by a query") << true;
    }
    void damagedContentIsRebuilt() {
        QFETCH(bool, whileRunning);
        IndexFixture f;
        for (int i = 0; i < 50; ++i)
            f.make(QStringLiteral("notes/n%1.txt").arg(i),
                   "walnut and fig " + QByteArray::number(i) + QByteArray(2000, 'x'));
        f.open({}, true);
        StreamCapture capture(stderr, f.temp.filePath(QStringLiteral("stderr.txt")));
        if (whileRunning) {
            f.index->setReaderSetup({}); // no cached pages: the next query reads the file
            overwriteContentPages(f.databasePath());
            QSignalSpy rebuilt(f.index.get(), &FileIndex::contentIndexingFinished);
            f.search(QStringLiteral("walnut and"), {}, true);
            QVERIFY(rebuilt.wait(20000));
        } else {
            f.index.reset();
            overwriteContentPages(f.databasePath());
            f.open({}, true);
        }
        QCOMPARE(f.search(QStringLiteral("walnut and fig 17x"), {}, true),
                 QStringList{"notes/n17.txt"});
        const QString errors = capture.finish();
        QCOMPARE(errors.count(QStringLiteral("file index")), 1);
    }

    // A text file replaced by a FIFO behind the index's back (no watch told it) is met
    // by the content pass of the rebuild: it is skipped without waiting for a writer,
    // the other files' text is indexed, and closing the index returns.
    void contentPassSkipsAFifoInPlaceOfAFile() {
        IndexFixture f;
        for (int i = 0; i < 20; ++i)
            f.make(QStringLiteral("notes/n%1.txt").arg(i), "hazel " + QByteArray::number(i));
        f.procRoot = f.temp.filePath(QStringLiteral("proc"));
        makeWatchProc(f.procRoot, 0, 0);
        f.open({}, true);
        QCOMPARE(f.index->status().watchedFolders, 0u);
        const QString fifo = f.temp.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(::rename(QFile::encodeName(fifo).constData(),
                          QFile::encodeName(f.at(QStringLiteral("notes/n5.txt"))).constData()),
                 0);

        f.index->setReaderSetup({});
        overwriteContentPages(f.databasePath());
        QSignalSpy rebuilt(f.index.get(), &FileIndex::contentIndexingFinished);
        f.search(QStringLiteral("hazel"), {}, true);
        QVERIFY(rebuilt.wait(20000));
        QCOMPARE(f.search(QStringLiteral("hazel 7"), {}, true), QStringList{"notes/n7.txt"});
        QCOMPARE(f.search(QStringLiteral("hazel 5"), {}, true), QStringList{});
        f.index.reset();
    }

    // Quitting waits only a moment for the index thread, which frees its worker as it
    // ends: a close that gives up just then must not touch the worker. The thread's end
    // takes a few milliseconds here (closing thousands of watches); giving up at each
    // of the last milliseconds before it, many times over, meets that instant.
    void closeThatGivesUpAsTheThreadEndsReadsNothingFreed() {
        IndexFixture f;
        for (int i = 0; i < 4000; ++i)
            f.make(QStringLiteral("d%1/e%2/f.txt").arg(i % 40).arg(i));
        f.open();
        const quint64 entries = f.index->status().entries;
        f.index.reset();
        const auto openAgain = [&] {
            auto index = std::make_unique<FileIndex>(f.databasePath());
            QSignalSpy crawled(index.get(), &FileIndex::crawlFinished);
            index->setRules({{f.root(), true}});
            return crawled.wait(20000) ? std::move(index) : nullptr;
        };
        // How long a close takes to the thread's end, on this machine now.
        QList<qint64> spans;
        for (int i = 0; i < 3; ++i) {
            const std::unique_ptr<FileIndex> index = openAgain();
            QVERIFY(index);
            QElapsedTimer clock;
            clock.start();
            index->close(std::chrono::milliseconds(60000));
            spans.append(clock.elapsed());
        }
        std::sort(spans.begin(), spans.end());
        for (int trial = 0; trial < 60; ++trial) {
            const std::unique_ptr<FileIndex> index = openAgain();
            QVERIFY(index);
            const qint64 patience = std::max<qint64>(spans[1] - 1 - trial % 8, 0);
            index->close(std::chrono::milliseconds(patience));
            QCOMPARE(index->status().entries, entries);
        }
    }

    // Damage in the index's own records is said on standard error, with what was
    // found, and the index is rebuilt; a file of another version is only rebuilt.
    void damageFoundOnLoadIsSaid_data() {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("said"); // empty: nothing on standard error
        QTest::newRow("a chunk overwritten")
            << QByteArray("UPDATE chunks SET value = zeroblob(length(value)) WHERE id = 0")
            << "chunk 0 fails its check";
        QTest::newRow("the chunks gone")
            << QByteArray("DELETE FROM chunks") << "more than its chunks hold";
        QTest::newRow("header unreadable")
            << QByteArray("UPDATE store SET value = CAST('x y' AS BLOB) WHERE key = 'header'")
            << "its header is unreadable";
        QTest::newRow("another version")
            << QByteArray("UPDATE store SET value = CAST('9999' || substr(CAST(value AS TEXT), "
                          "instr(CAST(value AS TEXT), ' ')) AS BLOB) WHERE key = 'header'")
            << QString();
    }
    void damageFoundOnLoadIsSaid() {
        QFETCH(QByteArray, sql);
        QFETCH(QString, said);
        IndexFixture f;
        for (int i = 0; i < 30; ++i)
            f.make(QStringLiteral("d%1/medlar%2.txt").arg(i % 3).arg(i));
        f.open();
        f.index.reset();
        execOnDatabase(f.databasePath(), sql);

        StreamCapture capture(stderr, f.temp.filePath(QStringLiteral("stderr.txt")));
        f.open();
        QVERIFY(!f.index->status().loadedFromDisk);
        QCOMPARE(f.search(QStringLiteral("medlar29")), QStringList{"d2/medlar29.txt"});
        f.index.reset();
        const QString errors = capture.finish();
        if (said.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
        } else {
            QCOMPARE(errors.count(QStringLiteral("file index is damaged")), 1);
            QVERIFY2(errors.contains(said), qPrintable(errors));
        }
    }

    // A FIFO in the index file's place is never opened: said once, and rebuilt.
    void fifoInPlaceOfTheIndexIsRebuilt() {
        IndexFixture f;
        f.make(QStringLiteral("quince.txt"));
        QVERIFY(QDir().mkpath(QFileInfo(f.databasePath()).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(f.databasePath()).constData(), 0600), 0);
        StreamCapture capture(stderr, f.temp.filePath(QStringLiteral("stderr.txt")));
        f.open();
        QCOMPARE(f.search(QStringLiteral("quince")), QStringList{"quince.txt"});
        f.index.reset();
        QCOMPARE(capture.finish().count(QStringLiteral("file index is damaged")), 1);
        QVERIFY(QFileInfo(f.databasePath()).isFile());
    }

    // A cache folder that cannot be made (a file stands in its place): said once, and
    // the session still searches.
    void unusableCacheKeepsAnIndexInMemory() {
        IndexFixture f;
        f.make(QStringLiteral("plum.txt"));
        QFile blocker(QFileInfo(f.databasePath()).absolutePath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StreamCapture capture(stderr, f.temp.filePath(QStringLiteral("stderr.txt")));
        f.open();
        QCOMPARE(f.search(QStringLiteral("plum")), QStringList{"plum.txt"});
        f.index.reset();
        const QString errors = capture.finish();
        QCOMPARE(errors.count(QStringLiteral("cannot be stored")), 1);
    }

    // The content pass's progress is saved whatever it found: files that hold no text
    // are not read again at every start.
    void contentProgressIsSavedForFilesWithoutText() {
        IndexFixture own;
        own.make(QStringLiteral("empty.txt"));
        own.make(QStringLiteral("docs/binary.txt"), QByteArray("ab\0cd", 5));
        own.make(QStringLiteral("docs/picture.png"), "not read at all");
        own.open({}, true);
        own.index.reset();

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(own.databasePath()).constData(), &db,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        IndexStore saved;
        QByteArray rulesKey;
        const bool loaded = saved.load(db, &rulesKey);
        sqlite3_close(db);
        QVERIFY(loaded);
        QStringList notDone;
        for (uint32_t id = 0; id < saved.count(); ++id) {
            const uint8_t flags = saved.flags(id);
            if (!(flags & (IndexStore::Dir | IndexStore::Deleted | IndexStore::ContentDone)))
                notDone.append(QFile::decodeName(saved.path(id)));
        }
        QCOMPARE(notDone, QStringList{});
    }

    // A crawl and a content pass write as much to the write-ahead log as to the index:
    // once they are saved, the log is folded into the index file and emptied.
    void logIsEmptiedOnceSaved_data() {
        QTest::addColumn<bool>("texts");
        QTest::newRow("crawl") << false;
        QTest::newRow("content pass") << true;
    }
    void logIsEmptiedOnceSaved() {
        QFETCH(bool, texts);
        IndexFixture own;
        for (int i = 0; i < 300; ++i)
            own.make(QStringLiteral("d%1/picture%2.png").arg(i % 20).arg(i));
        for (int i = 0; texts && i < 50; ++i)
            own.make(QStringLiteral("texts/note%1.txt").arg(i),
                     "quince marmalade " + QByteArray::number(i));
        const QString log = own.databasePath() + QStringLiteral("-wal");
        own.open({}, texts);
        if (!texts) {
            QCOMPARE(QFileInfo(log).size(), 0);
            return;
        }
        QVERIFY(QFileInfo(log).size() > 0); // the pass's texts, saved within 30 s
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(log).size(), 0, 60000);
    }
};

QTEST_GUILESS_MAIN(IndexStorageTest)
#include "IndexStorageTest.moc"
