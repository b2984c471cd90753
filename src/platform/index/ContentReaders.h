#pragma once

#include <QByteArray>
#include <QMutex>
#include <functional>
#include <sys/types.h>
#include <utility>
#include <vector>

struct sqlite3;

// Read-only connections for content queries, kept open between queries: a connection's
// page cache holds the trigram lists, and a fresh one reads them all again (several
// times slower). One query uses a connection at a time; any thread may take one.
class ContentReaders {
public:
    // A connection and the inode of the file it reads (0 when none could be opened).
    using Reader = std::pair<sqlite3*, ino_t>;

    ~ContentReaders();

    // Runs on each new connection; idle ones are closed so that every later query gets it.
    void setSetup(std::function<void(sqlite3*)> setup);
    // A connection to the database file as it is now (a rebuilt file is a new file).
    Reader take(const QByteArray& path);
    void give(const Reader& reader);

private:
    void closeIdle(); // caller holds m_lock (or is the last user)

    QMutex m_lock;
    std::vector<Reader> m_idle;
    std::function<void(sqlite3*)> m_setup;
};
