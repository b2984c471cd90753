// The in-memory index on its own: tree links, any depth, saves that cost what changed.
#include "platform/index/IndexStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {
// Appends one entry under parent, flagged Dir for a folder and 0 otherwise, and returns its id.
// Ids come back in append order from 0, which the tests below rely on when they compute ids by
// arithmetic.
uint32_t add(IndexStore& store, uint32_t parent, const QByteArray& name, bool dir = false) {
    return store.append({parent, name, 1, 0, dir ? uint8_t(IndexStore::Dir) : uint8_t(0)});
}

// Opens the database with write-ahead logging and automatic checkpoints off, so every page a save
// writes stays in the -wal file and that file's size measures the save. It also creates the store
// and chunks tables; the damage test below edits the row keyed 'header' in store.
sqlite3* openDatabase(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                 "CREATE TABLE store(key TEXT PRIMARY KEY, value BLOB);"
                 "CREATE TABLE chunks(id INTEGER PRIMARY KEY, value BLOB);",
                 nullptr, nullptr, nullptr);
    return db;
}

// The process's address space as /proc sees it, in bytes.
rlim_t addressSpace() {
    // Reads the VmSize line, e.g. "VmSize:   20480 kB": the text after the seven-character label
    // is trimmed, its first word taken and multiplied by 1024, giving 20971520. An unreadable file
    // or a missing line gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    return 0;
}

// Limits the address space as `ulimit -v` would, for one scope.
struct AddressSpaceLimit {
    rlimit saved{};
    // Lowers only the soft limit, to the current address space plus extra, and keeps the hard
    // limit, because a process without privileges cannot raise a lowered hard limit again; the
    // destructor puts the saved pair back.
    explicit AddressSpaceLimit(rlim_t extra) {
        getrlimit(RLIMIT_AS, &saved);
        const rlimit limited{addressSpace() + extra, saved.rlim_max};
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved); }
};
} // namespace

class IndexStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Builds a chain 1001 folders deep whose names repeat every ten levels, so each of d0 to d9
    // sits at a hundred depths; the expected path grows to 4 + 1000 × 3 = 3004 bytes and must
    // resolve back to the deepest id.
    void pathOfAnyDepth() {
        IndexStore store;
        uint32_t at = add(store, IndexStore::kNone, "/top", true);
        QByteArray expected = "/top";
        for (int i = 0; i < 1000; ++i) {
            at = add(store, at, "d" + QByteArray::number(i % 10), true);
            expected += "/d" + QByteArray::number(i % 10);
        }
        QCOMPARE(store.path(at), expected);
        QCOMPARE(store.find(expected), at);
    }

    void childrenAndSubtrees() {
        IndexStore store;
        const uint32_t root = add(store, IndexStore::kNone, "/r", true);
        const uint32_t big = add(store, root, "Big", true);
        const uint32_t keep = add(store, root, "keep.txt");
        // Enough children for a name table, added before and after its first use.
        for (int i = 0; i < 500; ++i)
            add(store, big, "file" + QByteArray::number(i));
        const uint32_t sub = add(store, big, "Sub", true);
        // Ids follow append order: root 0, Big 1, keep.txt 2, file0 3, so file7 is 10, which is
        // keep + 8.
        QCOMPARE(store.child(big, "file7"), keep + 8);
        const uint32_t late = add(store, big, "Late-File");
        const uint32_t deep = add(store, sub, "deep.txt");
        QCOMPARE(store.child(big, "Late-File"), late);
        // Name lookup is case sensitive.
        QCOMPARE(store.child(big, "late-file"), IndexStore::kNone);
        QCOMPARE(store.child(root, "keep.txt"), keep);
        QCOMPARE(store.children(big).size(), 502);
        QCOMPARE(store.find("/r/Big/Sub/deep.txt"), deep);

        // Removing a subtree marks exactly it, and reports its folders.
        QCOMPARE(store.remove({big}), (std::vector<uint32_t>{big, sub}));
        // Only root and keep.txt stay live; the removed entries keep their ids until compact.
        QCOMPARE(store.liveCount(), 2u);
        QCOMPARE(store.child(root, "Big"), IndexStore::kNone);
        QCOMPARE(store.find("/r/Big/Sub/deep.txt"), IndexStore::kNone);
        QCOMPARE(store.children(root).keys(), QList<QByteArray>{"keep.txt"});

        // A name used again after removal is found under its new entry.
        const uint32_t again = add(store, root, "Big", true);
        QCOMPARE(store.child(root, "Big"), again);
        // compact drops removed entries and renumbers the rest; the returned map is indexed by old
        // id and gives the new one, and the root becomes 0.
        const auto map = store.compact();
        QCOMPARE(store.count(), 3u);
        QCOMPARE(store.find("/r/Big"), map[again]);
        QCOMPARE(store.path(map[keep]), QByteArray("/r/keep.txt"));
        QCOMPARE(store.roots(), std::vector<uint32_t>{0});
    }

    // A save writes the chunks that changed, not the whole index; a load restores
    // exactly what was saved.
    void saveCostsWhatChanged() {
        // The index holds 1 + 1000 × 201 = 201001 entries; folder f gets id 1 + 201f and its 200
        // entries the ids right after it.
        QTemporaryDir temp;
        const QString path = temp.path() + QStringLiteral("/index.sqlite");
        sqlite3* db = openDatabase(path);
        IndexStore store;
        const uint32_t root = add(store, IndexStore::kNone, "/data", true);
        std::vector<uint32_t> folders;
        for (int f = 0; f < 1000; ++f) {
            folders.push_back(add(store, root, "Folder " + QByteArray::number(f), true));
            for (int i = 0; i < 200; ++i)
                add(store, folders.back(), "entry-" + QByteArray::number(i) + ".txt");
        }
        QVERIFY(store.save(db, "rules"));
        QCOMPARE(
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
            SQLITE_OK);

        // A hundred changes scattered over the index: new, removed, changed entries.
        for (int i = 0; i < 100; ++i) {
            // i × 7 stays below 700 for i < 100, so each change lands in a different folder.
            const uint32_t folder = folders[size_t(i * 7 % 1000)];
            switch (i % 3) {
            case 0:
                add(store, folder, "new-" + QByteArray::number(i));
                break;
            case 1:
                // folder + 1 + i is that folder's entry-i, always one of its 200 entries; e.g. i =
                // 1 removes entry-1 of Folder 7.
                store.remove({folder + 1 + uint32_t(i)});
                break;
            default:
                // folder + 2 + i is entry-(i + 1), at most entry-100.
                store.setStat(folder + 2 + uint32_t(i), 99, 1234);
            }
        }
        QVERIFY(store.unsavedChunks() <= 100);
        QVERIFY(store.save(db, "rules"));
        QCOMPARE(store.unsavedChunks(), 0u);
        const qint64 written = QFileInfo(path + QStringLiteral("-wal")).size();
        // The entry names alone add up to more than 2.6 million bytes, so staying under one
        // mebibyte requires the save to write little beyond the changed chunks.
        QVERIFY2(written <= 1 << 20, QByteArray::number(written).constData());

        IndexStore loaded;
        QByteArray rules;
        QVERIFY(loaded.load(db, &rules));
        QCOMPARE(rules, QByteArray("rules"));
        QCOMPARE(loaded.count(), store.count());
        QCOMPARE(loaded.liveCount(), store.liveCount());
        // count includes removed entries, so every id, removed or live, is compared.
        for (uint32_t id = 0; id < store.count(); ++id) {
            QCOMPARE(loaded.path(id), store.path(id));
            QCOMPARE(loaded.flags(id), store.flags(id));
            QCOMPARE(loaded.size(id), store.size(id));
        }
        // i = 1 fell to the removal case, so no new-1 was ever added; new-0 came from i = 0 under
        // Folder 0.
        QCOMPARE(loaded.find("/data/Folder 7/new-1"), IndexStore::kNone);
        QCOMPARE(loaded.find("/data/Folder 0/new-0"), store.find("/data/Folder 0/new-0"));
        sqlite3_close(db);

        // A new database file (the old one was damaged) gets the whole index.
        sqlite3* fresh = openDatabase(temp.path() + QStringLiteral("/fresh.sqlite"));
        // The fresh file has no chunks, so every chunk is marked unsaved first and the save writes
        // the whole index.
        store.markAllUnsaved();
        QVERIFY(store.save(fresh, "rules"));
        IndexStore again;
        QVERIFY(again.load(fresh, nullptr));
        QCOMPARE(again.count(), store.count());
        sqlite3_close(fresh);
    }

    // A header whose entry count the chunks cannot hold is damage: the load fails (and
    // the index is rebuilt) without reserving memory for the count, even where memory
    // is short.
    void headerCountBeyondTheChunksIsDamage_data() {
        // Both counts are far beyond the 64 entries saved; 4294967295 is the largest uint32_t.
        QTest::addColumn<QByteArray>("count");
        QTest::newRow("all bits") << QByteArray("4294967295");
        QTest::newRow("four hundred million") << QByteArray("400000000");
    }
    void headerCountBeyondTheChunksIsDamage() {
        QFETCH(QByteArray, count);
        QTemporaryDir temp;
        sqlite3* db = openDatabase(temp.path() + QStringLiteral("/index.sqlite"));
        IndexStore store;
        const uint32_t root = add(store, IndexStore::kNone, "/data", true);
        for (int i = 0; i < 63; ++i)
            add(store, root, "entry-" + QByteArray::number(i));
        QVERIFY(store.save(db, "rules"));
        // Keeps the header's text up to and including its first space and replaces the rest with
        // the count and " 0", while the chunks still hold the 64 entries saved.
        const QByteArray damage = "UPDATE store SET value = CAST(substr(value, 1, "
                                  "instr(value, ' ')) || '" +
                                  count + " 0' AS BLOB) WHERE key = 'header'";
        QCOMPARE(sqlite3_exec(db, damage.constData(), nullptr, nullptr, nullptr), SQLITE_OK);

        IndexStore loaded;
        {
            // Allows 2^30 bytes beyond the current address space; at even 4 bytes an entry,
            // 400000000 entries would need 1.6 × 10^9 bytes, more than that.
            const AddressSpaceLimit limit(rlim_t(1) << 30);
            QVERIFY(!loaded.load(db, nullptr));
        }
        // A failed load leaves the store empty.
        QCOMPARE(loaded.count(), 0u);
        sqlite3_close(db);
    }
};

QTEST_GUILESS_MAIN(IndexStoreTest)
#include "IndexStoreTest.moc"
