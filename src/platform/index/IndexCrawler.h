#pragma once

#include "platform/index/FolderScan.h"
#include "platform/index/FolderStampCheck.h"
#include "platform/index/IndexRules.h"
#include "platform/index/MountTable.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <functional>
#include <vector>

class ContentPass;
class IndexStore;
class LiveChanges;
class QSocketNotifier;

// Gathers the names: crawls the roots the rules give, re-reads folders found stale,
// checks a loaded index against the disk, and enters single names that changed. Works
// in slices on the index thread; new folders are read on a few threads at once.
class IndexCrawler : public QObject {
    Q_OBJECT
public:
    IndexCrawler(IndexStore& store, LiveChanges& live, ContentPass& content,
                 const std::atomic<bool>& closing, QObject* parent);
    ~IndexCrawler() override;

    void readMountsFrom(const QString& path);
    const MountTable& mounts() const { return m_mounts; }
    const QList<QByteArray>& roots() const { return m_rules.roots; }

    // Crawls what the new rules add and drops what they leave out. `verifyLoaded`: the
    // loaded index is still to be checked against the disk; `unchanged`: the rules are
    // those it was saved with, so that check is all there is to do.
    void applyRules(const IndexRules& rules, bool verifyLoaded, bool unchanged);
    void markDirty(uint32_t folder, bool recursive);
    void markRootsDirty();
    // Re-reads the folders without a watch whose time moved since they were last read.
    void checkUnwatchedFolders();
    // Looks at one name in a folder again: added, updated or removed.
    void applyChange(uint32_t folder, const QByteArray& name);

    // Works until `sliceLeft` says stop: loaded folders to verify, new folders to read,
    // folders to re-read. False when quitting cut a listing short.
    bool work(const std::function<bool()>& sliceLeft);
    bool hasWork() const;
    // Names are still to be gathered (text content waits for them).
    bool namesWaiting() const;
    void endPass() { m_scan.endPass(); }

    quint64 unreadableFolders() const { return m_unreadable; }
    quint64 skippedNames() const { return m_skippedNames; }
    quint64 skippedLongPaths() const { return m_skippedLongPaths; }
    quint64 rescans() const { return m_rescans; }

private:
    void verifyLoadedFolders();
    void verifyFolder(uint32_t id);
    void folderGone(uint32_t id);
    void addRoots(const QList<QByteArray>& roots, const QSet<QByteArray>& present);
    void rereadAbove(const QList<QByteArray>& candidates);
    bool readNewFolders(const std::function<bool()>& sliceLeft);
    void processFolder(uint32_t folder, bool recursive);
    void applyFolder(FolderListing& listing, bool recursive);
    // An entry's time or size changed; caller holds the store's lock.
    void refreshStat(uint32_t id, uint32_t mtime, uint64_t size);
    void removeEntries(const std::vector<uint32_t>& ids);
    bool closing() const { return m_closing.load(std::memory_order_relaxed); }

    IndexStore& m_store;
    LiveChanges& m_live;
    ContentPass& m_content;
    const std::atomic<bool>& m_closing;
    IndexRules m_rules;
    MountTable m_mounts;
    QString m_mountsPath = QStringLiteral("/proc/self/mountinfo");
    QSocketNotifier* m_mountsNotifier = nullptr;
    int m_mountsFd = -1;
    FolderScan m_scan;
    QThreadPool m_readers; // reads new folders in parallel during a crawl

    std::deque<uint32_t> m_pending; // folders to read for the first time
    QHash<uint32_t, bool> m_dirty;  // folders to re-read; true = with subfolders
    std::deque<uint32_t> m_verify;  // loaded folders to compare with the disk
    FolderStampCheck m_unwatchedCheck;
    quint64 m_unreadable = 0;
    quint64 m_skippedNames = 0;
    quint64 m_skippedLongPaths = 0;
    quint64 m_rescans = 0;
};
