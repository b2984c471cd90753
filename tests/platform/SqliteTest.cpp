/*
 * Checks the Sqlite helpers: a Statement that reports prepare failures, a Transaction that ends
 * what it began, and the quick integrity check. init opens a fresh file database with one table t
 * whose column x is UNIQUE, and cleanup closes and deletes it, so each test starts from an empty
 * table in the same temporary folder.
 */
#include "platform/store/Sqlite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {
// Gives -1 when the count cannot be prepared or stepped, so a failure never looks like an empty
// table.
int countRows(sqlite3* db) {
    Sqlite::Statement count(db, "SELECT COUNT(*) FROM t");
    return count.ok() && count.step() == SQLITE_ROW ? sqlite3_column_int(count.get(), 0) : -1;
}
} // namespace

class SqliteTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        QCOMPARE(sqlite3_open(QFile::encodeName(m_dir.filePath("t.sqlite")).constData(), &m_db),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(m_db, "CREATE TABLE t(x INTEGER UNIQUE)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    void cleanup() {
        sqlite3_close(m_db);
        m_db = nullptr;
        QFile::remove(m_dir.filePath("t.sqlite"));
    }

    void transactionKeepsOnlyWhatWasCommitted() {
        {
            Sqlite::Transaction kept(m_db);
            QVERIFY(kept.began());
            sqlite3_exec(m_db, "INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr);
            QVERIFY(kept.commit());
        }
        {
            // Row 2 goes in, then the duplicate 1 breaks the UNIQUE rule; leaving the block
            // without commit must end the transaction, which the autocommit and row-count checks
            // below confirm by finding only row 1.
            Sqlite::Transaction abandoned(m_db);
            sqlite3_exec(m_db, "INSERT INTO t VALUES(2)", nullptr, nullptr, nullptr);
            // A failed statement inside leaves the transaction for its owner to end.
            QVERIFY(sqlite3_exec(m_db, "INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr) !=
                    SQLITE_OK);
        }
        QVERIFY(sqlite3_get_autocommit(m_db));
        QCOMPARE(countRows(m_db), 1);
    }

    void failedBeginLeavesNothingToCommit() {
        Sqlite::Transaction outer(m_db);
        Sqlite::Transaction nested(m_db); // SQLite has no nested BEGIN
        QVERIFY(outer.began());
        // The second BEGIN fails, so this object must neither report a start nor commit the outer
        // object's transaction.
        QVERIFY(!nested.began());
        QVERIFY(!nested.commit());
        QVERIFY(!sqlite3_get_autocommit(m_db)); // the outer one is still open
    }

    void statementReportsWhatFailsToPrepare() {
        Sqlite::Statement bad(m_db, "SELECT nothing FROM nowhere");
        QVERIFY(!bad.ok());
        QVERIFY(bad.get() == nullptr);
        Sqlite::Statement good(m_db, QByteArray("INSERT INTO t VALUES(?)"));
        QVERIFY(good.ok());
        // Each pass replaces the binding, and reset lets the same prepared statement run again,
        // giving two rows.
        for (int x : {5, 6}) {
            sqlite3_bind_int(good.get(), 1, x);
            QCOMPARE(good.step(), SQLITE_DONE);
            good.reset();
        }
        QCOMPARE(countRows(m_db), 2);
    }

    void quickCheckTellsSoundFromDamaged() {
        QCOMPARE(Sqlite::quickCheck(m_db), QStringLiteral("ok"));
        QVERIFY(Sqlite::passesQuickCheck(m_db));

        // Text where a database should be: the check cannot run at all.
        const QString junk = m_dir.filePath("junk.sqlite");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        sqlite3* db = nullptr;
        // Opening succeeds because SQLite reads the file only on the first query; the check itself
        // then fails, and quickCheck gives no text at all instead of a damage report.
        QCOMPARE(sqlite3_open(QFile::encodeName(junk).constData(), &db), SQLITE_OK);
        QCOMPARE(Sqlite::quickCheck(db), std::nullopt);
        QVERIFY(!Sqlite::passesQuickCheck(db));
        sqlite3_close(db);
    }

private:
    QTemporaryDir m_dir;
    sqlite3* m_db = nullptr;
};

QTEST_GUILESS_MAIN(SqliteTest)
#include "SqliteTest.moc"
