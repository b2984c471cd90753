/*
 * Thin RAII wrappers over the SQLite C API. Statements are prepared either from a terminated C
 * string or from a byte array of known length. A failed prepare leaves a null handle, which ok()
 * reports, and the destructor finalises the handle. The integrity check reads only the first
 * result row. Transaction records whether its BEGIN succeeded, and commit and rollback both
 * consult that flag.
 */
#include "platform/store/Sqlite.h"

#include <sqlite3.h>

namespace Sqlite {

void waitWhenBusy(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

Statement::Statement(sqlite3* db, const char* sql) {
    // A failed prepare may still set m_stmt, so it is finalised before being nulled; after that,
    // ok() is false and the destructor's finalise of null does nothing.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::Statement(sqlite3* db, const QByteArray& sql) {
    // Passing the length means the bytes need no terminating zero.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

int Statement::step() {
    return sqlite3_step(m_stmt);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
}

std::optional<QString> quickCheck(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check");
    if (!check.ok() || check.step() != SQLITE_ROW)
        return std::nullopt;
    // Only the first row is read: a sound file gives the single row "ok", and a damaged one gives
    // its first finding.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)),
                             sqlite3_column_bytes(check.get(), 0));
}

bool passesQuickCheck(sqlite3* db) {
    return quickCheck(db) == QStringLiteral("ok");
}

Transaction::Transaction(sqlite3* db, const char* begin) : m_db(db) {
    // When BEGIN fails, m_open stays false, so commit() returns false and rollback() issues
    // nothing.
    m_open = sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::commit() {
    if (!m_open)
        return false;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false; // the caller may read the error first; destruction rolls back
    // Cleared only after COMMIT succeeds, so a failed commit still leaves the destructor to roll
    // back.
    m_open = false;
    return true;
}

void Transaction::rollback() {
    if (!m_open)
        return;
    // Cleared before the ROLLBACK, so a second call, such as the destructor after an explicit
    // rollback, is a no-op.
    m_open = false;
    // A failed statement may have ended the transaction already.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace Sqlite
