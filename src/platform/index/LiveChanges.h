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
    // True while a folder without a watch could be given one.
    bool watchesFree() const { return m_inotify >= 0 && m_watchCount < m_watchBudget; }
    // Called after entries were removed: their folders' watches go, and those without
    // one are no longer counted.
    void foldersRemoved(const std::vector<uint32_t>& folders);
    // After compaction: watches follow their folders' new ids (kNone: dropped).
    void renumber(const std::vector<uint32_t>& map);
    void stop();
    // Has the folders without a watch looked at now (it is done every five minutes).
    void checkUnwatched();
    // Grows whenever a folder is left without a watch.
    uint64_t unwatchedMarks() const { return m_unwatchedMarks; }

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
    // The folders without a watch are to be re-read where their time moved.
    void unwatchedCheckDue();
    // The kernel dropped events: everything may be stale.
    void overflowed();

private:
    void openInotify();
    void readEvents();
    void addWatch(uint32_t folder, int wd);
    void dropWatchesOfRemovedFolders();

    IndexStore& m_store;
    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_settleTimer = nullptr;
    QTimer* m_unwatchedTimer = nullptr;
    std::vector<uint32_t> m_folderByWd; // by watch descriptor
    quint64 m_watchCount = 0;
    quint64 m_watchBudget = 0;
    quint64 m_budgetRead = 0; // before the kernel refused a watch
    quint64 m_unwatched = 0;
    uint64_t m_unwatchedMarks = 0;
    bool m_reportedWatchShortage = false;
    // Names that inotify reported changed, applied one by one after a short delay.
    std::deque<std::pair<uint32_t, QByteArray>> m_changes;
    QSet<QPair<uint32_t, QByteArray>> m_changeSet;
};
