/*
 * Pools open read-only SQLite connections, each tagged with the inode of the file it opened.
 * take() reuses an idle connection only when its inode matches the path's current inode, and
 * closes any that do not. Otherwise it opens a new connection and runs the setup on it. give()
 * puts a connection back. setSetup() closes the idle ones so that no later query gets a connection
 * made without the new setup.
 */
#include "platform/index/ContentReaders.h"

#include "platform/store/Sqlite.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace {
ino_t inodeOf(const QByteArray& path) {
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

ContentReaders::~ContentReaders() {
    closeIdle();
}

void ContentReaders::closeIdle() {
    for (auto& reader : m_idle)
        sqlite3_close(reader.first);
    m_idle.clear();
}

void ContentReaders::setSetup(std::function<void(sqlite3*)> setup) {
    QMutexLocker locker(&m_lock);
    m_setup = std::move(setup);
    closeIdle();
}

ContentReaders::Reader ContentReaders::take(const QByteArray& path) {
    // Read before taking the lock; a failed stat gives 0.
    const ino_t inode = inodeOf(path);
    std::function<void(sqlite3*)> setup;
    {
        QMutexLocker locker(&m_lock);
        while (!m_idle.empty()) {
            const auto reader = m_idle.back();
            m_idle.pop_back();
            // A different inode means the file at the path was replaced, for example rebuilt, so
            // that connection reads a file the index no longer uses.
            if (reader.second == inode)
                return reader;
            sqlite3_close(reader.first);
        }
        // Copied under the lock so that the setup runs outside it, on a connection no other thread
        // holds yet.
        setup = m_setup;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when the open fails; closing it frees that handle.
        sqlite3_close(db);
        return {nullptr, ino_t(0)};
    }
    Sqlite::waitWhenBusy(db);
    if (setup)
        setup(db);
    return {db, inode};
}

void ContentReaders::give(const Reader& reader) {
    // Connections that failed to open are never pooled.
    if (!reader.first)
        return;
    QMutexLocker locker(&m_lock);
    m_idle.push_back(reader);
}
