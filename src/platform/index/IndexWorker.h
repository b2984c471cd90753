#pragma once

#include "platform/index/FileIndex.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>

class ContentPass;
class IndexCrawler;
class IndexDatabase;
class IndexStore;
class LiveChanges;
class QTimer;

struct FileIndex::StatusBoard {
    mutable QMutex lock;
    FileIndex::Status status;
};

// The index thread's side of FileIndex. It owns the parts that change the store (the
// crawl, live changes, the content pass and the database) and schedules their work
// there one slice at a time, so inotify events, rule changes and quitting are heard
// between slices: named changes first (a user is waiting for them), then the crawl,
// then, once the names are complete, the text content.
class IndexWorker : public QObject {
    Q_OBJECT
public:
    IndexWorker(FileIndex* owner, IndexStore* store, QString databasePath,
                std::shared_ptr<FileIndex::StatusBoard> statusBoard);
    ~IndexWorker() override;

    void open();
    void applyRules(const QList<IndexRule>& rules);
    void simulateOverflow();
    void checkUnwatchedFolders();
    void readMountsFrom(const QString& path);
    void readWatchesFrom(const QString& procRoot);
    void shutdown();
    // The next `count` text inserts fail as on a full disk (tests reach the retry so).
    void failContentInserts(int count);
    // A content query failed on the file with this inode: rebuild the content index.
    void contentDamaged(quint64 inode);

private:
    void schedule();
    void work();
    bool closing() const;
    void applyQueuedChanges(const std::function<bool()>& sliceLeft);
    void finishedWork();
    void save();
    void compactIfWorthIt();
    void publishStatus();

    FileIndex* m_owner;
    IndexStore* m_store;
    std::unique_ptr<IndexDatabase> m_database;
    // Children, made in open() on the index thread.
    LiveChanges* m_live = nullptr;
    ContentPass* m_content = nullptr;
    IndexCrawler* m_crawler = nullptr;

    QByteArray m_rulesKey;
    bool m_haveRules = false;
    bool m_scheduled = false;
    bool m_crawling = false;
    bool m_changedSinceSave = false;
    bool m_checkpointDue = false; // the log holds a crawl's or a content pass's writes
    QTimer* m_saveTimer = nullptr;

    std::shared_ptr<FileIndex::StatusBoard> m_statusBoard;
};
