// Crawling: which folders the index covers, rule changes, odd entries, persistence.
#include "IndexFixture.h"

#include <QRegularExpression>
#include <fcntl.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Root reads any folder; drop the capabilities that allow it so a folder can be
// made unreadable. Threads started afterwards inherit the reduced set.
bool dropReadOverride() {
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}
} // namespace

class IndexCrawlTest : public QObject {
    Q_OBJECT
    IndexFixture f;
    QList<IndexRule> rules;

private slots:
    void initTestCase() {
        QVERIFY(dropReadOverride());
        f.make(QStringLiteral("top-file.txt"));
        f.make(QStringLiteral("x/excluded-file.txt"));
        f.make(QStringLiteral("x/keep/kept-file.txt"));
        f.make(QStringLiteral("x/keep/.hidden-file.txt"));
        f.make(QStringLiteral(".hid/hidden-folder-file.txt"));
        f.make(QStringLiteral("real/target-file.txt"));
        QVERIFY(QFile::link(f.at(QStringLiteral("real")), f.at(QStringLiteral("linked-folder"))));
        f.make(QStringLiteral("locked/locked-file.txt"));
        QVERIFY(QFile::setPermissions(f.at(QStringLiteral("locked")), {}));
        // A name that is not UTF-8.
        const QByteArray odd = QFile::encodeName(f.root()) + "/odd\xff\xfe-file.txt";
        const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);

        rules = {{f.root(), true},
                 {f.at(QStringLiteral("x")), false},
                 {f.at(QStringLiteral("x/keep")), true}};
        f.open(rules);
    }

    void cleanupTestCase() {
        QFile::setPermissions(f.at(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Qt cannot name this file when it removes the folder.
        ::unlink((QFile::encodeName(f.root()) + "/odd\xff\xfe-file.txt").constData());
    }

    void coversIncludedFoldersOnly() {
        // The name that is not UTF-8 is left out (no path to it could be opened) and
        // counted.
        QCOMPARE(sorted(f.search(QStringLiteral("-file"))),
                 (QStringList{"real/target-file.txt", "top-file.txt", "x/keep/kept-file.txt"}));
        QCOMPARE(f.index->status().skippedNames, 1u);
        // The link itself is an entry, but the crawl does not follow it.
        QCOMPARE(f.search(QStringLiteral("linked-folder")), QStringList{"linked-folder"});
        QCOMPARE(f.search(QStringLiteral("locked")), QStringList{"locked"});
        QVERIFY(f.index->status().unreadableFolders >= 1);
        // The excluded folder itself is not indexed; the included folder inside it is.
        QCOMPARE(f.search(QStringLiteral("x")).filter(QRegularExpression("^x$")), QStringList{});
        QCOMPARE(f.search(QStringLiteral("keep")), QStringList{"x/keep"});
    }

    void ruleChangesRecrawlWhatChanged() {
        // Dropping the exclusion brings the folder in, without a second copy of "keep".
        f.setRules({{f.root(), true}});
        QCOMPARE(f.search(QStringLiteral("excluded-file")), QStringList{"x/excluded-file.txt"});
        QCOMPARE(f.search(QStringLiteral("kept-file")), QStringList{"x/keep/kept-file.txt"});
        QCOMPARE(f.search(QStringLiteral("keep")), QStringList{"x/keep"});
        // Excluding again removes it; including only a subfolder narrows the index.
        f.setRules(rules);
        QCOMPARE(f.search(QStringLiteral("excluded-file")), QStringList{});
        QCOMPARE(f.search(QStringLiteral("kept-file")), QStringList{"x/keep/kept-file.txt"});
        f.setRules({{f.at(QStringLiteral("real")), true}});
        QCOMPARE(f.search(QStringLiteral("-file")), QStringList{"real/target-file.txt"});
        f.setRules(rules);
        QCOMPARE(f.search(QStringLiteral("-file")).size(), 3);
    }

    void restartLoadsTheIndex() {
        f.index.reset();
        f.open(rules);
        QVERIFY(f.index->status().loadedFromDisk);
        QCOMPARE(f.search(QStringLiteral("-file")).size(), 3);
    }

    // Closing stops a crawl or a rescan where it is, even inside a folder's listing;
    // what was saved is whole, and the next start completes it.
    void closedMidPass() {
        IndexFixture g;
        for (int d = 0; d < 100; ++d)
            g.make(QStringLiteral("f%1/g/leaf-file-%1.txt").arg(d));
        // A crowded folder takes a while to list: quitting lands inside its listing.
        g.make(QStringLiteral("crowded/"));
        const QByteArray crowded = QFile::encodeName(g.at(QStringLiteral("crowded/")));
        for (int i = 0; i < 60000; ++i)
            ::close(::open((crowded + "crowd-" + QByteArray::number(i)).constData(),
                           O_CREAT | O_WRONLY, 0644));
        g.index = std::make_unique<FileIndex>(g.databasePath());
        g.index->setRules({{g.root(), true}});
        QTRY_VERIFY(g.index->status().entries > 0);
        g.index->close();
        g.open();
        // The tree: itself, 100 + 2 * 100 + 1 + 60,000 entries.
        QCOMPARE(g.index->status().entries, 60302u);
        QCOMPARE(g.search(QStringLiteral("leaf-file-")).size(), 100);

        for (int round = 0; round < 8; ++round) {
            // A change applied before, so that quitting saves.
            QSignalSpy changed(g.index.get(), &FileIndex::indexChanged);
            g.make(QStringLiteral("round-%1").arg(round));
            QVERIFY(changed.wait(10000));
            g.index->simulateEventOverflow();
            QTest::qWait(round * 10);
            g.index.reset();
            g.open();
            QVERIFY(g.index->status().loadedFromDisk);
            QCOMPARE(g.index->status().entries, 60303u + uint(round));
        }
    }

    void damagedIndexIsRebuilt_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("older format") << "older";
        QTest::newRow("changed array") << "array";
    }
    void damagedIndexIsRebuilt() {
        QFETCH(QString, damage);
        f.index.reset();
        const QString path = f.databasePath();
        if (damage == "garbage" || damage == "truncated") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage == "garbage") {
                file.seek(0);
                file.write(QByteArray(4096, '\x5a'));
            } else {
                file.resize(100);
            }
        } else {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            const char* sql =
                damage == "older"
                    ? "UPDATE store SET value = CAST('0' || substr(CAST(value AS TEXT), 2) AS "
                      "BLOB) WHERE key = 'header'"
                    : "UPDATE chunks SET value = zeroblob(length(value)) WHERE id = 0";
            const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            sqlite3_close(db);
            QCOMPARE(rc, SQLITE_OK);
        }
        f.open(rules);
        QVERIFY(!f.index->status().loadedFromDisk);
        QCOMPARE(f.search(QStringLiteral("-file")).size(), 3);
    }
};

QTEST_GUILESS_MAIN(IndexCrawlTest)
#include "IndexCrawlTest.moc"
