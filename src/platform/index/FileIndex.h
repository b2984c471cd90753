#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class ContentReaders;
class IndexStore;
class IndexWorker;
class QThread;
class QThreadPool;
struct sqlite3;
struct QueryRun;
struct TypeCache;

// One path rule as the index sees it: an absolute folder path ("/" allowed) that is
// included in or excluded from the index together with everything under it.
struct IndexRule {
    QString path;
    bool included = true;
    bool operator==(const IndexRule& other) const {
        return path == other.path && included == other.included;
    }
};

// The program's file index: crawls the included folders in the background, keeps the
// result fresh through inotify, persists it in the cache folder and answers
// MetadataQuery runs. Lives on the main thread; its work runs on a low-priority index
// thread and on query threads.
class FileIndex : public QObject {
    Q_OBJECT
public:
    static FileIndex& shared(); // database in AppPaths::cacheDir()
    explicit FileIndex(const QString& databasePath, QObject* parent = nullptr);
    ~FileIndex() override;

    // Stops crawling and watching and saves the index; queries keep answering from
    // what is indexed. Waits for the index thread and the queries at most `patience` (a
    // read on a hung mount never returns, and a long step ends only at its next check):
    // past that they are left to end with the process, and the index on disk stays as
    // it was last saved, whole, since every save is one transaction. A later call waits
    // once more for what an earlier one left running. Also done on destruction.
    void close(std::chrono::milliseconds patience = std::chrono::milliseconds(2000));

    // The folders to index; re-crawls only what the change adds.
    void setRules(const QList<IndexRule>& rules);

    struct Status {
        bool crawling = false;        // names are still being gathered
        bool contentIndexing = false; // text content is still being indexed
        quint64 entries = 0;
        quint64 unreadableFolders = 0; // folders skipped because they could not be read
        quint64 skippedNames = 0;      // names left out because they are not UTF-8
        quint64 skippedLongPaths = 0;  // entries left out because their path passes PATH_MAX
        quint64 watchedFolders = 0;
        quint64 unwatchedFolders = 0; // over the watch budget: refreshed only by rescans
        quint64 memoryBytes = 0;
        quint64 rescans = 0;         // folders re-read after a change, overflow or failure
        bool loadedFromDisk = false; // the last start found a usable index file
    };
    Status status() const;

    // Acts as if the kernel's event queue had overflowed (the kernel limit cannot be
    // lowered without privileges, so tests reach that path through here).
    void simulateEventOverflow();
    // Looks at the folders left without a watch now, as is done every five minutes
    // (tests and the bench cannot wait that long).
    void checkUnwatchedFolders();
    // Reads the mount table from `path` instead of /proc/self/mountinfo (tests give a
    // made-up one, as network mounts cannot be made there). Call before setRules().
    void readMountsFrom(const QString& path);
    // Reads the inotify watch limit and the watches the user's processes hold from a
    // /proc at `procRoot` (tests make one up: other programs' watches cannot be set up
    // there). Call before setRules().
    void readWatchesFrom(const QString& procRoot);

    // Makes the next `count` stores of a file's text fail, as on a full disk (the retry
    // that follows cannot be reached otherwise in a test).
    void failContentInserts(int count);
    // Runs on each new read connection of content queries (tests slow a scan with it).
    void setReaderSetup(std::function<void(sqlite3*)> setup);

    // Internal: runs one query on a query thread.
    void startQuery(const std::shared_ptr<QueryRun>& run);

signals:
    // Nothing in the program listens to these three: the tests and the benchmarks wait
    // on them to know where the index thread has got to.
    void crawlFinished();           // names of every included folder are indexed
    void contentIndexingFinished(); // and the text content of every text file
    void indexChanged();            // live changes were applied

private:
    friend class IndexWorker;
    struct StatusBoard;
    void waitForClose(std::chrono::milliseconds patience);
    void runQuery(const std::shared_ptr<QueryRun>& run);
    void contentDamaged(quint64 inode);

    std::unique_ptr<IndexStore> m_store;
    std::unique_ptr<TypeCache> m_typeCache;
    QString m_databasePath;
    std::unique_ptr<ContentReaders> m_readers;
    QThread* m_thread = nullptr;
    IndexWorker* m_worker = nullptr;
    QThreadPool* m_pool = nullptr;
    std::atomic<bool> m_closed{false};
    bool m_abandoned = false; // close() stopped waiting for a worker or query
    // Written by the worker, read here: it outlives the worker, which the index thread
    // frees as it ends.
    std::shared_ptr<StatusBoard> m_statusBoard;
};
