#pragma once

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QSet>
#include <deque>
#include <vector>

class IndexStore;
class QSocketNotifier;
class QTimer;

// Keeps the index fresh between crawls: an inotify watch per indexed folder within a
// budget, the queue of names reported changed, and a re-read now and then of the
// folders left without a watch. It decides what is stale; the crawl re-reads it.
class LiveChanges : public QObject {
    Q_OBJECT
public:
    LiveChanges(IndexStore& store, QObject* parent);
    ~LiveChanges() override;

    // Reads the watch limit and the watches the user's processes hold from a /proc at
    // `procRoot`: the budget is half of what they leave.
    void readWatchesFrom(const QString& procRoot);
    void watch(uint32_t folder, const QByteArray& path);
    // Called after entries were removed: their folders' watches go.
    void dropWatchesOfRemovedFolders();
    // After compaction: watches follow their folders' new ids (kNone: dropped).
    void renumber(const std::vector<uint32_t>& map);
    void stop();
    // Has the folders without a watch looked at now (it is done every five minutes).
    void checkUnwatched();

    // A name in `folder` to look at again (once, however often it is reported).
    void queueChange(uint32_t folder, const QByteArray& name);
    void queueChange(uint32_t folder, uint32_t child);
    bool hasChanges() const { return !m_changes.empty(); }
    // True while events may still be arriving: the queue waits a moment to coalesce them.
    bool settling() const;
    std::pair<uint32_t, QByteArray> takeChange();

    quint64 watchedFolders() const { return m_watchCount; }
    quint64 unwatchedFolders() const { return m_unwatched; }

signals:
    void workWaiting();
    // These folders must be re-read (with their subfolders when `recursive`).
    void foldersStale(const std::vector<uint32_t>& folders, bool recursive);
    // These folders hear of no change: each is to be re-read if its time moved.
    void foldersToCheck(const std::vector<uint32_t>& folders);
    // The kernel dropped events: everything may be stale.
    void overflowed();

private:
    void readEvents();
    void addWatch(uint32_t folder, int wd);

    IndexStore& m_store;
    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_settleTimer = nullptr;
    QTimer* m_unwatchedTimer = nullptr;
    std::vector<uint32_t> m_folderByWd; // by watch descriptor
    quint64 m_watchCount = 0;
    quint64 m_watchBudget = 0;
    quint64 m_unwatched = 0;
    bool m_reportedWatchShortage = false;
    // Names that inotify reported changed, applied one by one after a short delay.
    std::deque<std::pair<uint32_t, QByteArray>> m_changes;
    QSet<QPair<uint32_t, QByteArray>> m_changeSet;
};
