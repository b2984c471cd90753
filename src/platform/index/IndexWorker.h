#pragma once

#include "platform/index/FileIndex.h"
#include "platform/index/MountTable.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

class FileLock;
class IndexStore;
class QSocketNotifier;
class QTimer;
struct sqlite3;

// The index thread's side of FileIndex: crawling, watching, persisting and content.
// Every change to the store is made here, one slice of work at a time, so inotify
// events, rule changes and quitting are heard between slices.
class IndexWorker : public QObject {
    Q_OBJECT
public:
    IndexWorker(FileIndex* owner, IndexStore* store, QString databasePath);
    ~IndexWorker() override;

    void open();
    void applyRules(const QList<IndexRule>& rules);
    void simulateOverflow();
    void readMountsFrom(const QString& path);
    void readWatchesFrom(const QString& procRoot);
    void shutdown();
    // The next `count` text inserts fail as on a full disk (tests reach the retry so).
    void failContentInserts(int count);
    // A content query failed on the file with this inode: rebuild the content index.
    void contentDamaged(quint64 inode);
    FileIndex::Status status() const;

private:
    struct Listing;
    struct Job;
    void readFolder(Job& job) const;
    // True when the folder was read in this pass under another entry, or is its own
    // ancestor (a bind mount inside itself): it is then not read again.
    bool seenBefore(const Job& job) const;
    void applyFolder(Job& job, bool recursive);
    void schedule();
    void verifyLoadedFolders();
    void verifyFolder(uint32_t id);
    void work();
    bool closing() const;
    void applyChange(uint32_t folder, const QByteArray& name);
    void processFolder(uint32_t folder, bool recursive);
    bool shouldIndex(const QByteArray& childPath, const char* name, bool isDir) const;
    // Whether a name found on disk can be indexed; counts what is left out.
    enum class NameCheck { Ok, NotUtf8, TooLong };
    static NameCheck checkName(const QByteArray& folder, const char* name);
    void removeEntries(const std::vector<uint32_t>& ids);
    void watch(uint32_t folder, const QByteArray& path);
    void readEvents();
    void markDirty(uint32_t folder, bool recursive);
    void queueChange(uint32_t folder, const QByteArray& name);
    void queueChange(uint32_t folder, uint32_t child);
    void finishedWork();
    void indexContentSlice();
    void save();
    void compactIfWorthIt();
    bool openDatabase(bool fresh);
    static bool passesQuickCheck(sqlite3* db);
    void loadReadOnly();
    void reportUnstorable();
    void deleteContent(const QByteArray& path, bool subtree);

    FileIndex* m_owner;
    IndexStore* m_store;
    QString m_databasePath;
    // Held for the worker's life: only its holder writes, moves or deletes the file.
    std::unique_ptr<FileLock> m_lock;
    sqlite3* m_db = nullptr; // none without the lock or where nothing can be stored
    QThreadPool m_readers;   // reads new folders in parallel during a crawl

    QList<QByteArray> m_roots;
    QSet<QByteArray> m_excluded, m_included;
    QByteArray m_rulesKey, m_loadedRulesKey;
    bool m_haveRules = false;
    bool m_loaded = false;

    std::deque<uint32_t> m_pending; // folders to read for the first time
    QHash<uint32_t, bool> m_dirty;  // folders to re-read; true = with subfolders
    std::deque<uint32_t> m_verify;  // loaded folders to compare with the disk
    // Names that inotify reported changed, applied one by one after a short delay.
    std::deque<std::pair<uint32_t, QByteArray>> m_changes;
    QSet<QPair<uint32_t, QByteArray>> m_changeSet;
    // Folders read in this pass, by (device, inode): nothing is read twice.
    mutable std::mutex m_seenLock;
    struct FileIdHash {
        size_t operator()(const std::pair<dev_t, ino_t>& id) const {
            return std::hash<uint64_t>{}(uint64_t(id.second) * 0x9e3779b97f4a7c15ull ^
                                         uint64_t(id.first));
        }
    };
    mutable std::unordered_map<std::pair<dev_t, ino_t>, uint32_t, FileIdHash> m_seen;
    MountTable m_mounts;
    QString m_mountsPath = QStringLiteral("/proc/self/mountinfo");
    QSocketNotifier* m_mountsNotifier = nullptr;
    int m_mountsFd = -1;
    bool m_scheduled = false;
    bool m_crawling = false;
    bool m_changedSinceSave = false;
    QTimer* m_dirtyTimer = nullptr;
    QTimer* m_saveTimer = nullptr;
    QTimer* m_unwatchedTimer = nullptr;
    void rescanUnwatched();

    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<uint32_t> m_folderByWd; // by watch descriptor
    quint64 m_watchCount = 0;
    void dropWatchesOfRemovedFolders();
    quint64 m_watchBudget = 0;
    quint64 m_unwatched = 0;
    quint64 m_unreadable = 0;
    quint64 m_skippedNames = 0;
    quint64 m_skippedLongPaths = 0;
    quint64 m_rescans = 0;

    void publishStatus();
    mutable QMutex m_statusLock;
    FileIndex::Status m_status;

    void startContentPass();
    void retryContent();
    uint32_t m_contentCursor = 0;
    uint32_t m_contentRetryFrom = 0xffffffffu; // first file whose text could not be stored
    QTimer* m_contentRetryTimer = nullptr;
    int m_failContentInserts = 0;
    bool m_reportedDamage = false;
    bool m_reportedWatchShortage = false;
    quint64 m_contentAdded = 0; // files indexed since the content pass started
    bool m_contentIndexing = false;
    QHash<QString, bool> m_textBySuffix;
};
