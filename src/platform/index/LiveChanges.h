#pragma once

#include "platform/index/FolderMarks.h"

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
// budget, then a fanotify mark within a budget of its own, the queue of names reported
// changed, and a look now and then at the folders left with neither. It decides what is
// stale; the crawl re-reads it.
class LiveChanges : public QObject {
    Q_OBJECT
public:
    LiveChanges(IndexStore& store, QObject* parent);
    ~LiveChanges() override;

    // Reads the limits of watches and marks and those the user's processes hold from a
    // /proc at `procRoot`: each budget is half of what they leave.
    void readWatchesFrom(const QString& procRoot);
    void watch(uint32_t folder, const QByteArray& path);
    // True while a folder without a watch could be given one.
    bool watchesFree() const { return inotifyFree() || marksFree(); }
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

    quint64 watchedFolders() const { return m_watchCount + m_marks.count(); }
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
    bool inotifyFree() const { return m_inotify >= 0 && m_watchCount < m_watchBudget; }
    // An instance is opened only once marks are needed: each is one of the user's few.
    bool marksFree() const { return !m_marksRefused && m_marks.count() < m_markBudget; }
    void openInotify();
    bool openMarks();
    void readEvents();
    void readMarkEvents();
    void addWatch(uint32_t folder, int wd);
    void setWatched(uint32_t folder);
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
    FolderMarks m_marks;
    QSocketNotifier* m_markNotifier = nullptr;
    quint64 m_markBudget = 0;
    quint64 m_markBudgetRead = 0;
    bool m_marksRefused = false; // until the next check
    quint64 m_unwatched = 0;
    uint64_t m_unwatchedMarks = 0;
    bool m_reportedWatchShortage = false;
    // Names that inotify reported changed, applied one by one after a short delay.
    std::deque<std::pair<uint32_t, QByteArray>> m_changes;
    QSet<QPair<uint32_t, QByteArray>> m_changeSet;
};
