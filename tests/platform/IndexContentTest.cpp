// Text content: indexed after the names, folded like names, limited in size.
#include "IndexFixture.h"

#include <QMutex>
#include <QSet>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace {
// A LIKE that takes 50 ms a row and records which connection ran it: a short content
// query over a few hundred files then scans for many seconds unless it is interrupted.
QMutex scanLock;
QSet<sqlite3*> scanning;
void slowLike(sqlite3_context* context, int, sqlite3_value**) {
    {
        QMutexLocker locker(&scanLock);
        scanning.insert(sqlite3_context_db_handle(context));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sqlite3_result_int(context, 0);
}
qsizetype scanningConnections() {
    QMutexLocker locker(&scanLock);
    return scanning.size();
}
} // namespace

class IndexContentTest : public QObject {
    Q_OBJECT
    IndexFixture f;

    QStringList contentSearch(const QString& text) {
        QStringList hits = f.search(text, {}, true);
        hits.sort();
        return hits;
    }

private slots:
    void initTestCase() {
        f.make(QStringLiteral("recipe.txt"), QString::fromUtf8("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                                                               "e, 50% sugar")
                                                 .toUtf8());
        f.make(QStringLiteral("latin1.txt"), QByteArray("caf\xE9 au lait")); // Latin-1 bytes
        f.make(QStringLiteral("code.cpp"), "int creme_brulee_count = 0;");
        f.make(QStringLiteral("picture.png"), QByteArray("\x89PNG\r\n\x1a\n creme brulee", 22));
        QByteArray big(1024 * 1024, 'a');
        big.append(" creme brulee");
        f.make(QStringLiteral("big.txt"), big);
        f.make(QStringLiteral("creme brulee notes.txt"), "creme brulee again");
        f.open({}, true);
    }

    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // A file found by name is listed once; the binary file and the file over the
        // size limit are not searched.
        QTest::newRow("folded text")
            << "BRULEE" << QStringList{"code.cpp", "creme brulee notes.txt", "recipe.txt"};
        QTest::newRow("accented query")
            << QString::fromUtf8("br\xC3\xBBl\xC3\xA9"
                                 "e")
            << QStringList{"code.cpp", "creme brulee notes.txt", "recipe.txt"};
        QTest::newRow("latin-1 file") << "cafe au" << QStringList{"latin1.txt"};
        QTest::newRow("special characters") << "50% s" << QStringList{"recipe.txt"};
        QTest::newRow("two characters") << QString::fromUtf8("\xC3\xA9"
                                                             "_")
                                        << QStringList{"code.cpp"};
        QTest::newRow("no hit") << "zzqq" << QStringList{};
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(contentSearch(text), expected);
    }

    void onlyNamesWithoutContentMatching() {
        QCOMPARE(f.search(QStringLiteral("creme brulee")), QStringList{"creme brulee notes.txt"});
    }

    // The disk refuses a file's text once: the file is not taken as done, and its text
    // is stored on a later try.
    void failedInsertIsRetried() {
        f.index->failContentInserts(1);
        QSignalSpy indexed(f.index.get(), &FileIndex::contentIndexingFinished);
        f.make(QStringLiteral("retry.txt"), "quince marmalade");
        QVERIFY(indexed.wait(20000));
        QCOMPARE(contentSearch(QStringLiteral("quince marm")), QStringList{"retry.txt"});
    }

    // Two abandoned short content queries must not hold both query threads: a later
    // query still runs, and so does closing.
    void stoppedShortContentQueryFreesItsThread() {
        for (int i = 0; i < 400; ++i)
            f.make(QStringLiteral("slow/note%1.txt").arg(i), "plain words");
        QSignalSpy indexed(f.index.get(), &FileIndex::contentIndexingFinished);
        QVERIFY(indexed.wait(20000));
        f.index->setReaderSetup([](sqlite3* db) {
            sqlite3_create_function(db, "like", 2, SQLITE_UTF8, nullptr, slowLike, nullptr,
                                    nullptr);
            sqlite3_create_function(db, "like", 3, SQLITE_UTF8, nullptr, slowLike, nullptr,
                                    nullptr);
        });
        std::vector<std::unique_ptr<MetadataQuery>> abandoned;
        for (int i = 0; i < 2; ++i) {
            abandoned.push_back(std::make_unique<MetadataQuery>(f.index.get()));
            abandoned.back()->setPredicate({QStringLiteral("qz"), true});
            abandoned.back()->setSearchScopes({kMetadataQueryLocalComputerScope});
            abandoned.back()->start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(scanningConnections(), qsizetype(2), 20000);
        abandoned.clear(); // stops both

        QCOMPARE(f.search(QStringLiteral("note17.")), QStringList{"slow/note17.txt"});
        f.index->setReaderSetup({});
    }

    void changedTextIsReindexed() {
        QSignalSpy indexed(f.index.get(), &FileIndex::contentIndexingFinished);
        f.make(QStringLiteral("latin1.txt"), "now about tea");
        QVERIFY(indexed.wait(10000));
        QCOMPARE(contentSearch(QStringLiteral("cafe au")), QStringList{});
        QCOMPARE(contentSearch(QStringLiteral("about tea")), QStringList{"latin1.txt"});
    }
};

QTEST_GUILESS_MAIN(IndexContentTest)
#include "IndexContentTest.moc"
