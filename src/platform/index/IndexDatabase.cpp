#include "platform/index/IndexDatabase.h"

#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/index/IndexStore.h"
#include "platform/store/FileLock.h"
#include "platform/store/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <sqlite3.h>

IndexDatabase::IndexDatabase(IndexStore& store, QString path)
    : m_store(store), m_path(std::move(path)) {}

IndexDatabase::~IndexDatabase() {
    if (m_db)
        sqlite3_close(m_db);
}

void IndexDatabase::open() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_loaded = false;
    m_lock = std::make_unique<FileLock>(m_path + QStringLiteral(".lock"));
    if (!m_lock->isHeld()) {
        // Another Brindlequay keeps this index: start from what it saved, never change
        // its files, and keep this session's changes in memory.
        if (!m_lock->isTakenElsewhere())
            reportUnstorable();
        loadReadOnly();
        return;
    }
    const bool existed = QFileInfo::exists(m_path);
    // Anything but a regular file in its place (a FIFO would block the first read) is
    // damage, never opened.
    QString damage;
    if (RegularFile::isSomethingElse(m_path))
        damage = QStringLiteral("not a regular file");
    else if (openFile(false)) {
        if (!Sqlite::passesQuickCheck(m_db)) {
            damage = QStringLiteral("the database's check fails");
        } else {
            std::unique_lock lock(m_store.lock);
            m_loaded = m_store.load(m_db, &m_loadedRulesKey, &damage);
        }
    }
    if (m_loaded)
        return;
    // Missing, damaged or from another version: start over in the background.
    if (!damage.isEmpty())
        printErrorLine(QStringLiteral("The file index is damaged (%1: %2): rebuilding it")
                           .arg(m_path, damage));
    else if (existed)
        printLine(QStringLiteral("Rebuilding the file index"));
    // A file made just now is empty already; only an old one is replaced.
    if ((existed || !m_db) && !openFile(true))
        reportUnstorable();
    std::unique_lock lock(m_store.lock);
    m_store.clear();
}

void IndexDatabase::loadReadOnly() {
    sqlite3* db = nullptr;
    if (!RegularFile::isSomethingElse(m_path) &&
        sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        Sqlite::waitWhenBusy(db);
        if (Sqlite::passesQuickCheck(db)) {
            std::unique_lock lock(m_store.lock);
            m_loaded = m_store.load(db, &m_loadedRulesKey);
        }
    }
    sqlite3_close(db);
    if (!m_loaded) {
        std::unique_lock lock(m_store.lock);
        m_store.clear();
    }
}

void IndexDatabase::reportUnstorable() const {
    printErrorLine(QStringLiteral("The file index cannot be stored in %1: it is kept in memory "
                                  "for this session, without text content")
                       .arg(m_path));
}

bool IndexDatabase::startOver() {
    return openFile(true);
}

bool IndexDatabase::openFile(bool fresh) {
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    if (fresh) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_path + QLatin1String(suffix));
        // The new file holds none of the index: the next save writes all of it.
        m_store.markAllUnsaved();
    }
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    const char* schema =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS store(key TEXT PRIMARY KEY, value BLOB);"
        "CREATE TABLE IF NOT EXISTS chunks(id INTEGER PRIMARY KEY, value BLOB);"
        "CREATE TABLE IF NOT EXISTS docs(id INTEGER PRIMARY KEY, path BLOB UNIQUE, size INTEGER,"
        " mtime INTEGER);"
        "CREATE VIRTUAL TABLE IF NOT EXISTS content USING fts5(body, tokenize='trigram');";
    Sqlite::waitWhenBusy(m_db);
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool IndexDatabase::save(const QByteArray& rulesKey) {
    if (!m_db)
        return false;
    // Only the index thread writes the store: the shared lock is enough to read it.
    std::shared_lock lock(m_store.lock);
    return m_store.save(m_db, rulesKey);
}

bool IndexDatabase::checkpoint() {
    return m_db && sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                             nullptr) == SQLITE_OK;
}
