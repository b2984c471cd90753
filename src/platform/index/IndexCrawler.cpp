/*
 * Keeps the store in step with the disk. Ids wait in three queues: m_verify holds loaded folders
 * to stat after a restart, m_pending holds folders never read, and m_dirty holds folders to
 * re-read, each with a recursive flag. work() drains the queues in that order within a time slice,
 * with the FolderStampCheck pass over unwatched folders between the first two. Folder listings
 * come from FolderScan, on up to three threads for new folders. applyFolder compares each listing
 * with the folder's stored children: it appends, refreshes or removes entries and queues new
 * subfolders, and it writes under the store's unique lock. Removals are passed on to LiveChanges
 * and ContentPass.
 */
#include "platform/index/IndexCrawler.h"

#include "platform/index/ContentPass.h"
#include "platform/index/IndexStore.h"
#include "platform/index/LiveChanges.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentMap>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// m_scan holds references to m_rules and m_mounts, so the rules and mount table that applyRules
// and readMountsFrom assign later are the ones it reads with.
IndexCrawler::IndexCrawler(IndexStore& store, LiveChanges& live, ContentPass& content,
                           const std::atomic<bool>& closing, QObject* parent)
    : QObject(parent), m_store(store), m_live(live), m_content(content), m_closing(closing),
      m_scan(store, m_rules, m_mounts, closing), m_unwatchedCheck(store) {
    // This caps how many folders readNewFolders reads at once.
    m_readers.setMaxThreadCount(3);
    readMountsFrom(m_mountsPath);
}

IndexCrawler::~IndexCrawler() {
    if (m_mountsFd >= 0)
        ::close(m_mountsFd);
}

void IndexCrawler::readMountsFrom(const QString& path) {
    m_mountsPath = path;
    m_mounts = MountTable::read(path);
    // The kernel flags the mount table when it changes: read it again then.
    delete m_mountsNotifier;
    m_mountsNotifier = nullptr;
    if (m_mountsFd >= 0)
        ::close(m_mountsFd);
    // Only a /proc path is kept open for change notices; any other path is read once, and
    // m_mountsFd stays -1.
    m_mountsFd = path.startsWith(QLatin1String("/proc/"))
                     ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)
                     : -1;
    if (m_mountsFd >= 0) {
        // The kernel reports a change to a /proc mount table as an exceptional condition on the
        // open descriptor, not as readable data.
        m_mountsNotifier = new QSocketNotifier(m_mountsFd, QSocketNotifier::Exception, this);
        connect(m_mountsNotifier, &QSocketNotifier::activated, this,
                [this] { m_mounts = MountTable::read(m_mountsPath); });
    }
}

void IndexCrawler::applyRules(const IndexRules& rules, bool verifyLoaded, bool unchanged) {
    // These are copied before the assignment because rereadAbove needs the folders the old rules
    // left out or crawled as roots.
    const QSet<QByteArray> oldExcluded = m_rules.excluded;
    const QList<QByteArray> oldRoots = m_rules.roots;
    m_rules = rules;
    if (unchanged) {
        verifyLoadedFolders();
        return;
    }
    // Drop what the new rules leave out: roots no longer roots, newly excluded folders.
    std::vector<uint32_t> drop;
    QSet<QByteArray> presentRoots;
    // A root stays only the first time its path appears in the new roots; a root no longer listed,
    // or a second root with the same path, is dropped.
    for (uint32_t root : m_store.roots()) {
        const QByteArray path = m_store.path(root);
        if (rules.roots.contains(path) && !presentRoots.contains(path))
            presentRoots.insert(path);
        else
            drop.push_back(root);
    }
    for (const QByteArray& path : rules.excluded) {
        const uint32_t id = m_store.find(path);
        if (id != IndexStore::kNone)
            drop.push_back(id);
    }
    removeEntries(drop);
    // This runs after the removal, so verifyLoadedFolders, which skips deleted ids, does not queue
    // what was just dropped.
    if (verifyLoaded)
        verifyLoadedFolders(); // what the old rules indexed is still to be checked and watched
    addRoots(rules.roots, presentRoots);
    // Folders the old rules left out or crawled on their own may now lie inside an
    // indexed folder: re-read the nearest indexed folder above each of them.
    QList<QByteArray> candidates = rules.included.values();
    candidates += oldExcluded.values();
    candidates += oldRoots;
    rereadAbove(candidates);
}

void IndexCrawler::addRoots(const QList<QByteArray>& roots, const QSet<QByteArray>& present) {
    for (const QByteArray& path : roots) {
        if (present.contains(path))
            continue;
        struct stat st;
        // stat follows symlinks, so a root that is a link to a folder is still added, under the
        // path given.
        if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        uint32_t id;
        {
            std::unique_lock lock(m_store.lock);
            // The root gets no parent and its folder stamp in the size field; it is queued to be
            // read like any new folder.
            id = m_store.append(
                {IndexStore::kNone, path, uint32_t(st.st_mtime), folderStamp(st), IndexStore::Dir});
        }
        m_pending.push_back(id);
    }
}

void IndexCrawler::rereadAbove(const QList<QByteArray>& candidates) {
    for (const QByteArray& path : candidates) {
        const int rule = m_rules.governing(path, false);
        // A candidate is skipped when its governing rule's second value is false, when it is a
        // root, or when the store already has it.
        if (rule >= 0 && !m_rules.rules[rule].second)
            continue;
        if (m_rules.roots.contains(path) || m_store.find(path) != IndexStore::kNone)
            continue;
        QByteArray above = path;
        while (true) {
            const qsizetype slash = above.lastIndexOf('/');
            if (slash < 0 || above == "/")
                break;
            // Each step cuts off the last component, keeping "/" for a top-level name: "/a/b/c" is
            // tried as "/a/b", then "/a", then "/".
            above.truncate(qMax<qsizetype>(slash, 1));
            const uint32_t id = m_store.find(above);
            if (id != IndexStore::kNone) {
                // Only the nearest ancestor in the store counts. One not yet listed gets a full
                // read anyway, so it is not marked.
                if (m_store.flags(id) & IndexStore::Listed)
                    m_dirty.insert(id, false);
                break;
            }
        }
    }
}

// After a restart: re-read only folders whose time changed since the index was saved,
// and watch every folder again (in slices: a stat per folder adds up).
void IndexCrawler::verifyLoadedFolders() {
    // Only the ids are queued here; each stat is paid later in work(), one folder per check of the
    // slice.
    std::shared_lock lock(m_store.lock);
    for (uint32_t i = 0; i < m_store.count(); ++i) {
        const uint8_t f = m_store.flags(i);
        if ((f & IndexStore::Dir) && !(f & IndexStore::Deleted))
            m_verify.push_back(i);
    }
}

void IndexCrawler::verifyFolder(uint32_t id) {
    if (m_store.flags(id) & IndexStore::Deleted)
        return;
    const QByteArray path = m_store.path(id);
    struct stat st;
    // lstat means a folder replaced by a symlink counts as gone.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return folderGone(id);
    if (!(m_store.flags(id) & IndexStore::Listed))
        m_pending.push_back(id);
    else if (folderStamp(st) != m_store.size(id))
        markDirty(id, false);
    m_live.watch(id, path);
}

void IndexCrawler::folderGone(uint32_t id) {
    // A root has no parent to hear of it, so it is re-read; applyFolder then finds it missing and
    // drops its entries while keeping the root.
    if (m_store.isRoot(id))
        markDirty(id, false);
    else
        m_live.queueChange(m_store.parent(id), id);
}

// The recursive flag only ever grows: marking 5 non-recursive and then recursive gives true, and
// the reverse order gives true as well.
void IndexCrawler::markDirty(uint32_t folder, bool recursive) {
    auto it = m_dirty.find(folder);
    if (it == m_dirty.end())
        m_dirty.insert(folder, recursive);
    else
        it.value() = it.value() || recursive;
}

void IndexCrawler::markRootsDirty() {
    for (uint32_t root : m_store.roots())
        markDirty(root, true);
}

void IndexCrawler::checkUnwatchedFolders() {
    // Each call scans every id in the store.
    const auto unwatched = [this] {
        std::vector<uint32_t> folders;
        for (uint32_t i = 0; i < m_store.count(); ++i) {
            const uint8_t f = m_store.flags(i);
            if ((f & IndexStore::Unwatched) && !(f & IndexStore::Deleted))
                folders.push_back(i);
        }
        return folders;
    };
    // Watches freed since are given out again; each folder given one is checked once more
    // as at a start, since it may have changed before its watch.
    if (m_live.watchesFree()) {
        for (uint32_t folder : unwatched()) {
            if (!m_live.watchesFree())
                break;
            if (!(m_store.flags(folder) & IndexStore::Listed))
                continue;
            m_live.watch(folder, m_store.path(folder));
            // The flags are read again because watch() may not have given the folder a watch.
            if (m_store.flags(folder) & IndexStore::Watched)
                m_verify.push_back(folder);
        }
    }
    // Folders still to be read for the first time are skipped by the pass, but planned
    // for: they carry the mark already and are listed before the next check.
    if (!m_unwatchedCheck.planFits(m_live.unwatchedMarks()))
        m_unwatchedCheck.plan(unwatched(), m_live.unwatchedMarks(), IndexStore::Unwatched);
    m_unwatchedCheck.start();
}

bool IndexCrawler::hasWork() const {
    return !m_pending.empty() || !m_dirty.isEmpty() || !m_verify.empty() ||
           m_unwatchedCheck.running();
}

// Unlike hasWork, this ignores verification and the unwatched check, which only queue folders into
// m_pending or m_dirty.
bool IndexCrawler::namesWaiting() const {
    return !m_dirty.isEmpty() || !m_pending.empty();
}

// Loaded folders to verify, new folders to read, then folders to re-read (a rescan
// must not hold back a folder that just arrived).
bool IndexCrawler::work(const std::function<bool()>& sliceLeft) {
    while (!m_verify.empty() && sliceLeft()) {
        verifyFolder(m_verify.front());
        m_verify.pop_front();
    }
    // run() checks sliceLeft itself every 64 steps. Moved leads to a non-recursive re-read; Gone
    // goes through folderGone.
    if (m_unwatchedCheck.running() && sliceLeft())
        m_unwatchedCheck.run(sliceLeft, [this](uint32_t folder, FolderStampCheck::Outcome outcome) {
            if (outcome == FolderStampCheck::Outcome::Moved)
                markDirty(folder, false);
            else
                folderGone(folder);
        });
    // False only when quitting cut a batch short; dirty folders then wait.
    if (!readNewFolders(sliceLeft))
        return false;
    while (!m_dirty.isEmpty() && sliceLeft()) {
        const auto it = m_dirty.begin();
        const uint32_t folder = it.key();
        const bool recursive = it.value();
        m_dirty.erase(it);
        // An id past the store's count, or deleted since it was marked, is skipped.
        if (folder >= m_store.count() || (m_store.flags(folder) & IndexStore::Deleted))
            continue;
        ++m_rescans;
        processFolder(folder, recursive);
    }
    return true;
}

bool IndexCrawler::readNewFolders(const std::function<bool()>& sliceLeft) {
    while (!m_pending.empty() && sliceLeft()) {
        // New folders are read in parallel and entered in order.
        std::vector<FolderListing> listings;
        // Batches hold at most 256 folders. Each folder is watched before it is read, so a change
        // made during the read still arrives as an event.
        while (!m_pending.empty() && listings.size() < 256) {
            const uint32_t folder = m_pending.front();
            m_pending.pop_front();
            if (m_store.flags(folder) & IndexStore::Deleted)
                continue;
            listings.push_back({folder, m_store.path(folder), {}});
            m_live.watch(folder, listings.back().path);
        }
        QtConcurrent::blockingMap(&m_readers, listings,
                                  [this](FolderListing& listing) { m_scan.read(listing); });
        // The batch has already left m_pending, but its folders are not marked Listed.
        if (closing()) {
            // Half-read folders are not entered; they are read again at the next start.
            return false;
        }
        // An earlier listing in the same batch may have removed a later folder through
        // removeEntries, so each is checked again before it is entered.
        for (FolderListing& listing : listings)
            if (!(m_store.flags(listing.folder) & IndexStore::Deleted))
                applyFolder(listing, false);
    }
    return true;
}

void IndexCrawler::applyChange(uint32_t folder, const QByteArray& name) {
    if (folder >= m_store.count())
        return;
    const uint8_t folderFlags = m_store.flags(folder);
    // A folder not read yet gets the name from its listing.
    if ((folderFlags & IndexStore::Deleted) || !(folderFlags & IndexStore::Listed))
        return;
    const QByteArray folderPath = m_store.path(folder);
    const QByteArray path = joinPath(folderPath, name.constData());
    struct stat st;
    const bool exists = ::lstat(path.constData(), &st) == 0;
    const bool isDir = exists && S_ISDIR(st.st_mode);
    const FolderScan::NameCheck check = FolderScan::checkName(folderPath, name.constData());
    // Skipped names are counted only when the name exists on disk.
    if (exists && check == FolderScan::NameCheck::NotUtf8)
        ++m_skippedNames;
    else if (exists && check == FolderScan::NameCheck::TooLong)
        ++m_skippedLongPaths;
    // This mirrors FolderScan::read: plain files whose names do not start with a dot skip the
    // rules, while dotted names and folders must be admitted.
    const bool wanted =
        exists && check == FolderScan::NameCheck::Ok &&
        ((name[0] != '.' && !isDir) || m_rules.admits(path, name.constData(), isDir, m_mounts));
    uint32_t existing;
    {
        std::unique_lock lock(m_store.lock);
        existing = m_store.child(folder, std::string_view(name.constData(), size_t(name.size())));
    }
    if (existing != IndexStore::kNone) {
        const uint8_t flags = m_store.flags(existing);
        // For a folder the size compared is its own stored stamp, so only a changed mtime
        // refreshes it, and its contents are not re-read here.
        if (wanted && bool(flags & IndexStore::Dir) == isDir) {
            const uint64_t size = isDir ? m_store.size(existing) : uint64_t(st.st_size);
            if (m_store.mtime(existing) != uint32_t(st.st_mtime) ||
                m_store.size(existing) != size) {
                std::unique_lock lock(m_store.lock);
                refreshStat(existing, uint32_t(st.st_mtime), size);
            }
            return;
        }
        // The entry is gone, unwanted or of the other kind: it is removed, and added again below
        // if wanted.
        removeEntries({existing});
    }
    if (!wanted)
        return;
    uint8_t flags = isDir ? uint8_t(IndexStore::Dir) : uint8_t(0);
    if (S_ISLNK(st.st_mode))
        flags |= IndexStore::Symlink;
    uint32_t id;
    {
        std::unique_lock lock(m_store.lock);
        id = m_store.append({folder, name, uint32_t(st.st_mtime),
                             isDir ? folderStamp(st) : uint64_t(st.st_size), flags});
    }
    if (isDir)
        m_pending.push_back(id);
}

// The caller holds the store's unique lock. A file loses ContentDone and is handed to the content
// pass; a folder only gets its new stat.
void IndexCrawler::refreshStat(uint32_t id, uint32_t mtime, uint64_t size) {
    const uint8_t flags = m_store.flags(id);
    if (!(flags & IndexStore::Dir)) {
        m_store.setFlags(id, flags & ~IndexStore::ContentDone);
        m_content.fileChanged(id);
    }
    m_store.setStat(id, mtime, size);
}

void IndexCrawler::processFolder(uint32_t folder, bool recursive) {
    // Runs on the calling thread, one folder at a time, unlike the batches of readNewFolders.
    FolderListing listing{folder, m_store.path(folder), {}};
    m_live.watch(folder, listing.path);
    m_scan.read(listing);
    applyFolder(listing, recursive);
}

void IndexCrawler::applyFolder(FolderListing& listing, bool recursive) {
    // A partial listing would drop every entry it did not reach.
    if (listing.interrupted)
        return;
    const uint32_t folder = listing.folder;
    const bool known = m_store.flags(folder) & IndexStore::Listed;
    // The skip counts are added only on a folder's first read, so re-reads do not count the same
    // names twice.
    if (!known) {
        m_skippedNames += listing.skippedNames;
        m_skippedLongPaths += listing.skippedLongPaths;
    }
    // An unreadable folder, or a missing root, carries on with no entries, so every child indexed
    // before is removed and the folder is still marked Listed.
    if (listing.exists && !listing.readable) {
        if (!known)
            ++m_unreadable;
    } else if (!listing.exists && !m_store.isRoot(folder)) {
        // Gone: its parent hears of it by name.
        m_live.queueChange(m_store.parent(folder), folder);
        return;
    }

    QHash<QByteArray, uint32_t> existing;
    if (known)
        existing = m_store.children(folder);
    std::vector<uint32_t> drop;
    std::vector<uint32_t> subfolders;
    {
        std::unique_lock lock(m_store.lock);
        if (listing.exists)
            m_store.setStat(folder, uint32_t(listing.self.st_mtime), folderStamp(listing.self));
        for (const FolderListing::Entry& item : listing.entries) {
            const auto found = existing.find(item.name);
            if (found != existing.end()) {
                const uint32_t id = found.value();
                existing.erase(found);
                const uint8_t flags = m_store.flags(id);
                // For folders the size compared is the stamp, so a re-read folder whose stamp
                // changed gets the new value.
                if ((flags & IndexStore::Dir) == (item.flags & IndexStore::Dir)) {
                    if (m_store.mtime(id) != item.mtime || m_store.size(id) != item.size)
                        refreshStat(id, item.mtime, item.size);
                    if ((flags & IndexStore::Dir) && recursive)
                        subfolders.push_back(id);
                    continue;
                }
                drop.push_back(id); // a file became a folder or the other way round
            }
            const uint32_t id =
                m_store.append({folder, item.name, item.mtime, item.size, item.flags});
            if (item.flags & IndexStore::Dir)
                m_pending.push_back(id);
        }
        m_store.setFlags(folder, m_store.flags(folder) | IndexStore::Listed);
    }
    // Children left in the map were not found on disk.
    for (uint32_t id : existing)
        drop.push_back(id);
    removeEntries(drop);
    for (uint32_t id : subfolders) {
        // A listed subfolder is re-read recursively. QHash::insert replaces any flag it had, and
        // one never listed gets a full first read.
        if (m_store.flags(id) & IndexStore::Listed)
            m_dirty.insert(id, true);
        else
            m_pending.push_back(id);
    }
}

void IndexCrawler::removeEntries(const std::vector<uint32_t>& ids) {
    if (ids.empty())
        return;
    // Paths are gathered before the store removes the ids, for the content pass's deletion.
    std::vector<QByteArray> paths;
    for (uint32_t id : ids)
        paths.push_back(m_store.path(id));
    std::vector<uint32_t> folders;
    {
        std::unique_lock lock(m_store.lock);
        folders = m_store.remove(ids);
    }
    // The folders the store reports as removed are passed on to LiveChanges.
    m_live.foldersRemoved(folders);
    m_content.deleteContent(paths, true);
}
