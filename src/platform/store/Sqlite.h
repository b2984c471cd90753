#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// What every SQLite user in the program shares: statements that finalise themselves,
// the same patience with a busy file, the same integrity check, and transactions that
// never stay open behind a failure.
namespace Sqlite {

// Readers and writers may hold the file briefly: wait rather than fail.
inline constexpr int kBusyTimeoutMs = 2000;
void waitWhenBusy(sqlite3* db);

// A prepared statement, finalised however its scope ends.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    Statement(sqlite3* db, const QByteArray& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    int step();
    void reset();

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// PRAGMA quick_check: "ok" for a sound file, else what it found; nothing when the check
// could not run at all (busy, unreadable).
std::optional<QString> quickCheck(sqlite3* db);
bool passesQuickCheck(sqlite3* db);

// BEGIN on construction; rolled back on destruction unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(sqlite3* db, const char* begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool began() const { return m_open; }
    // False when the commit failed: the error is still readable, and the transaction
    // is rolled back on destruction.
    bool commit();
    void rollback();

private:
    sqlite3* m_db;
    bool m_open = false;
};

} // namespace Sqlite
