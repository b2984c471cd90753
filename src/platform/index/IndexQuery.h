#pragma once

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>

class ContentReaders;
class FileIndex;
class IndexStore;
class ResultItems;
struct QueryRun;
struct TypeCache;
struct sqlite3;
struct sqlite3_stmt;

// One query's work on a query thread: names first, best first, in batches the main
// thread takes one at a time; then, if asked, the files whose text holds the query.
class IndexQuery {
public:
    FileIndex* index; // receives the batches on the main thread; outlives every run
    const IndexStore& store;
    TypeCache& types;
    ContentReaders& readers;
    QByteArray databasePath;
    const std::atomic<bool>& closing;
    // Called on the query thread when the content index turned out damaged.
    std::function<void(quint64 inode)> contentDamaged;

    void run(const std::shared_ptr<QueryRun>& run) const;

private:
    struct Scopes;
    // False when the run ended meanwhile and must not be finished.
    bool searchNames(QueryRun& run, const QByteArray& needle, const Scopes& scopes,
                     ResultItems& items) const;
    void searchContent(QueryRun& run, const QByteArray& needle, const Scopes& scopes,
                       ResultItems& items) const;
    // Sends the rows as batches; returns SQLite's last result code.
    int streamContent(QueryRun& run, sqlite3* db, const QByteArray& needle, const Scopes& scopes,
                      ResultItems& items) const;
};
