#include "platform/index/IndexWorker.h"

#include "platform/ContentType.h"
#include "platform/FileLock.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/index/Fold.h"
#include "platform/index/IndexStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
constexpr qint64 kMaxContentBytes = 1 << 20;
constexpr int kSliceMs = 15;
// Readers of the file (content queries) may hold it briefly: wait rather than fail.
constexpr int kBusyTimeoutMs = 2000;
// A text that could not be stored (busy, disk full) is tried again after this.
constexpr int kContentRetryMs = 2000;

QByteArray cleanPath(const QString& path) {
    return QFile::encodeName(QDir::cleanPath(path));
}

bool pathContains(const QByteArray& outer, const QByteArray& inner) {
    if (outer == "/")
        return inner.startsWith('/');
    return inner == outer || (inner.startsWith(outer) && inner.at(outer.size()) == '/');
}

QByteArray joinPath(const QByteArray& dir, const char* name) {
    QByteArray out = dir;
    if (!out.endsWith('/'))
        out.append('/');
    out.append(name);
    return out;
}

// A folder's modification time to the nanosecond: a change within the same second as
// the last save must still be seen after a restart. Kept in the size field, which
// folders do not use.
// Only a change matters, so the low 32 bits do.
uint32_t folderStamp(const struct stat& st) {
    return uint32_t(uint64_t(st.st_mtim.tv_sec) * 1000000000ull + uint64_t(st.st_mtim.tv_nsec));
}

quint64 readWatchLimit(const QString& procRoot) {
    QFile file(procRoot + QStringLiteral("/sys/fs/inotify/max_user_watches"));
    if (!file.open(QIODevice::ReadOnly))
        return 8192;
    return file.readAll().trimmed().toULongLong();
}

// The inotify watches this user's processes hold: the limit is per user, so these are
// not free for the index.
quint64 readHeldWatches(const QString& procRoot) {
    quint64 held = 0;
    const uid_t uid = ::getuid();
    const QByteArray root = QFile::encodeName(procRoot);
    DIR* processes = ::opendir(root.constData());
    if (!processes)
        return 0;
    while (const dirent* process = ::readdir(processes)) {
        const char* pid = process->d_name;
        if (*pid < '1' || *pid > '9')
            continue;
        const QByteArray base = root + '/' + pid;
        struct stat owner;
        if (::stat(base.constData(), &owner) != 0 || owner.st_uid != uid)
            continue;
        DIR* fds = ::opendir((base + "/fd").constData());
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            char target[64];
            const ssize_t n =
                ::readlink((base + "/fd/" + fd->d_name).constData(), target, sizeof target);
            if (n <= 0 || std::string_view(target, size_t(n)) != "anon_inode:inotify")
                continue;
            QFile info(QFile::decodeName(base + "/fdinfo/" + fd->d_name));
            if (!info.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : info.readAll().split('\n'))
                held += line.startsWith("inotify wd:") ? 1 : 0;
        }
        ::closedir(fds);
    }
    ::closedir(processes);
    return held;
}
} // namespace

struct IndexWorker::Listing {
    QByteArray name;
    uint32_t mtime;
    uint64_t size;
    uint8_t flags;
};

struct IndexWorker::Job {
    uint32_t folder;
    QByteArray path;
    std::vector<Listing> listing;
    struct stat self {};
    bool exists = false;
    bool readable = false;
    bool interrupted = false; // quitting cut the listing short: it must not be entered
    quint64 skippedNames = 0, skippedLongPaths = 0;
};

IndexWorker::IndexWorker(FileIndex* owner, IndexStore* store, QString databasePath)
    : m_owner(owner), m_store(store), m_databasePath(std::move(databasePath)) {
    m_readers.setMaxThreadCount(3);
}

IndexWorker::~IndexWorker() {
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_mountsFd >= 0)
        ::close(m_mountsFd);
    if (m_db)
        sqlite3_close(m_db);
}

void IndexWorker::open() {
    // The whole index thread runs below normal priority: it must never slow the UI.
    setpriority(PRIO_PROCESS, int(gettid()), 10);

    m_dirtyTimer = new QTimer(this);
    m_dirtyTimer->setSingleShot(true);
    m_dirtyTimer->setInterval(50);
    connect(m_dirtyTimer, &QTimer::timeout, this, &IndexWorker::schedule);
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(30000);
    connect(m_saveTimer, &QTimer::timeout, this, &IndexWorker::save);
    // Folders without a watch (over the budget, or the watch failed) hear of no change:
    // re-read them now and then.
    m_unwatchedTimer = new QTimer(this);
    m_unwatchedTimer->setInterval(5 * 60 * 1000);
    connect(m_unwatchedTimer, &QTimer::timeout, this, &IndexWorker::rescanUnwatched);
    m_unwatchedTimer->start();
    m_contentRetryTimer = new QTimer(this);
    m_contentRetryTimer->setSingleShot(true);
    m_contentRetryTimer->setInterval(kContentRetryMs);
    connect(m_contentRetryTimer, &QTimer::timeout, this, &IndexWorker::retryContent);

    readWatchesFrom(QStringLiteral("/proc"));
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &IndexWorker::readEvents);
    }

    readMountsFrom(m_mountsPath);

    QDir().mkpath(QFileInfo(m_databasePath).absolutePath());
    m_loaded = false;
    m_lock = std::make_unique<FileLock>(m_databasePath + QStringLiteral(".lock"));
    if (!m_lock->isHeld()) {
        // Another Brindlequay keeps this index: start from what it saved, never change
        // its files, and keep this session's changes in memory.
        if (!m_lock->isTakenElsewhere())
            reportUnstorable();
        loadReadOnly();
        publishStatus();
        return;
    }
    const bool existed = QFileInfo::exists(m_databasePath);
    // Anything but a regular file in its place (a FIFO would block the first read) is
    // damage, never opened.
    bool damaged = RegularFile::isSomethingElse(m_databasePath);
    if (!damaged && openDatabase(false)) {
        damaged = !passesQuickCheck(m_db);
        if (!damaged) {
            std::unique_lock lock(m_store->lock);
            m_loaded = m_store->load(m_db, &m_loadedRulesKey);
        }
    }
    if (!m_loaded) {
        // Missing, damaged or from another version: start over in the background.
        if (damaged)
            printErrorLine(QStringLiteral("The file index is damaged: rebuilding it"));
        else if (existed)
            printLine(QStringLiteral("Rebuilding the file index"));
        // A file made just now is empty already; only an old one is replaced.
        if ((existed || !m_db) && !openDatabase(true))
            reportUnstorable();
        std::unique_lock lock(m_store->lock);
        m_store->clear();
    }
    publishStatus();
}

bool IndexWorker::passesQuickCheck(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    return ok;
}

void IndexWorker::loadReadOnly() {
    sqlite3* db = nullptr;
    if (!RegularFile::isSomethingElse(m_databasePath) &&
        sqlite3_open_v2(QFile::encodeName(m_databasePath).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (passesQuickCheck(db)) {
            std::unique_lock lock(m_store->lock);
            m_loaded = m_store->load(db, &m_loadedRulesKey);
        }
    }
    sqlite3_close(db);
    if (!m_loaded) {
        std::unique_lock lock(m_store->lock);
        m_store->clear();
    }
}

void IndexWorker::reportUnstorable() {
    printErrorLine(QStringLiteral("The file index cannot be stored in %1: it is kept in memory "
                                  "for this session, without text content")
                       .arg(m_databasePath));
}

bool IndexWorker::openDatabase(bool fresh) {
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    if (fresh) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_databasePath + QLatin1String(suffix));
        // The new file holds none of the index: the next save writes all of it.
        m_store->markAllUnsaved();
    }
    if (sqlite3_open_v2(QFile::encodeName(m_databasePath).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    const char* schema =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS store(key TEXT PRIMARY KEY, value BLOB);"
        "CREATE TABLE IF NOT EXISTS chunks(id INTEGER PRIMARY KEY, value BLOB);"
        "CREATE TABLE IF NOT EXISTS docs(id INTEGER PRIMARY KEY, path BLOB UNIQUE, size INTEGER,"
        " mtime INTEGER);"
        "CREATE VIRTUAL TABLE IF NOT EXISTS content USING fts5(body, tokenize='trigram');";
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

void IndexWorker::applyRules(const QList<IndexRule>& rules) {
    // Normalise: absolute, clean, no duplicates (the first rule for a path wins).
    QList<QPair<QByteArray, bool>> list;
    QSet<QByteArray> seen;
    for (const IndexRule& rule : rules) {
        if (!QDir::isAbsolutePath(rule.path))
            continue;
        const QByteArray path = cleanPath(rule.path);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        list.append({path, rule.included});
    }
    auto governing = [&](const QByteArray& path, bool strict) -> int {
        int best = -1;
        for (int i = 0; i < list.size(); ++i) {
            if (strict && list[i].first == path)
                continue;
            if (pathContains(list[i].first, path) &&
                (best < 0 || list[i].first.size() > list[best].first.size()))
                best = i;
        }
        return best;
    };
    QList<QByteArray> roots;
    QSet<QByteArray> excluded, included;
    for (const auto& [path, isIncluded] : list) {
        if (!isIncluded) {
            excluded.insert(path);
            continue;
        }
        included.insert(path);
        const int outer = governing(path, true);
        // A folder on a network or FUSE mount inside an indexed folder is crawled on
        // its own: the crawl from above stops at the mount.
        const QByteArray mount = m_mounts.prunedMountAbove(path);
        const bool beyondMount =
            outer >= 0 && !mount.isEmpty() && !pathContains(mount, list[outer].first);
        if (outer < 0 || !list[outer].second || beyondMount)
            roots.append(path);
    }
    QByteArray key;
    for (const auto& [path, isIncluded] : list)
        key += (isIncluded ? "+" : "-") + path + '\n';

    const bool firstAfterLoad = m_loaded && !m_haveRules;
    const bool unchanged = firstAfterLoad && key == m_loadedRulesKey;
    if (m_haveRules && key == m_rulesKey && roots == m_roots)
        return;
    const QSet<QByteArray> oldExcluded = m_excluded;
    const QList<QByteArray> oldRoots = m_roots;
    m_roots = roots;
    m_excluded = excluded;
    m_included = included;
    m_rulesKey = key;
    m_haveRules = true;
    m_crawling = true;

    if (unchanged) {
        verifyLoadedFolders();
        schedule();
        publishStatus();
        return;
    }

    // Drop what the new rules leave out: roots no longer roots, newly excluded folders.
    std::vector<uint32_t> drop;
    QSet<QByteArray> presentRoots;
    for (uint32_t root : m_store->roots()) {
        const QByteArray path = m_store->path(root);
        if (roots.contains(path) && !presentRoots.contains(path))
            presentRoots.insert(path);
        else
            drop.push_back(root);
    }
    for (const QByteArray& path : excluded) {
        const uint32_t id = m_store->find(path);
        if (id != IndexStore::kNone)
            drop.push_back(id);
    }
    removeEntries(drop);
    if (firstAfterLoad)
        verifyLoadedFolders(); // what the old rules indexed is still to be checked and watched

    // Add new roots, and re-read the folder above each included folder that is missing.
    for (const QByteArray& path : roots) {
        if (presentRoots.contains(path))
            continue;
        struct stat st;
        if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        uint32_t id;
        {
            std::unique_lock lock(m_store->lock);
            id = m_store->append(
                {IndexStore::kNone, path, uint32_t(st.st_mtime), folderStamp(st), IndexStore::Dir});
        }
        m_pending.push_back(id);
    }
    // Folders the old rules left out or crawled on their own may now lie inside an
    // indexed folder: re-read the nearest indexed folder above each of them.
    QList<QByteArray> candidates = included.values();
    candidates += oldExcluded.values();
    candidates += oldRoots;
    for (const QByteArray& path : candidates) {
        const int rule = governing(path, false);
        if (rule >= 0 && !list[rule].second)
            continue;
        if (roots.contains(path) || m_store->find(path) != IndexStore::kNone)
            continue;
        QByteArray above = path;
        while (true) {
            const qsizetype slash = above.lastIndexOf('/');
            if (slash < 0 || above == "/")
                break;
            above.truncate(qMax<qsizetype>(slash, 1));
            const uint32_t id = m_store->find(above);
            if (id != IndexStore::kNone) {
                if (m_store->flags(id) & IndexStore::Listed)
                    m_dirty.insert(id, false);
                break;
            }
        }
    }
    m_changedSinceSave = true;
    schedule();
    publishStatus();
}

// After a restart: re-read only folders whose time changed since the index was saved,
// and watch every folder again (in slices: a stat per folder adds up).
void IndexWorker::verifyLoadedFolders() {
    std::shared_lock lock(m_store->lock);
    for (uint32_t i = 0; i < m_store->count(); ++i) {
        const uint8_t f = m_store->flags(i);
        if ((f & IndexStore::Dir) && !(f & IndexStore::Deleted))
            m_verify.push_back(i);
    }
}

void IndexWorker::verifyFolder(uint32_t id) {
    if (m_store->flags(id) & IndexStore::Deleted)
        return;
    const QByteArray path = m_store->path(id);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (m_store->isRoot(id))
            markDirty(id, false);
        else
            queueChange(m_store->parent(id), id);
        return;
    }
    if (!(m_store->flags(id) & IndexStore::Listed))
        m_pending.push_back(id);
    else if (folderStamp(st) != m_store->size(id))
        markDirty(id, false);
    watch(id, path);
}

void IndexWorker::schedule() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &IndexWorker::work);
}

bool IndexWorker::closing() const {
    return m_owner->m_closed.load(std::memory_order_relaxed);
}

// One slice of whatever is waiting: named changes first (a user is waiting for them),
// then loaded folders to verify, new folders to read, folders to re-read (a rescan
// must not hold back a folder that just arrived).
void IndexWorker::work() {
    m_scheduled = false;
    if (closing())
        return;
    QElapsedTimer clock;
    clock.start();
    const uint64_t modifications = m_store->modifications();
    const auto sliceLeft = [&] { return clock.elapsed() < kSliceMs && !closing(); };
    if (!m_dirtyTimer->isActive()) {
        while (!m_changes.empty() && sliceLeft()) {
            const auto change = std::move(m_changes.front());
            m_changes.pop_front();
            m_changeSet.remove({change.first, change.second});
            applyChange(change.first, change.second);
        }
    }
    while (!m_verify.empty() && sliceLeft()) {
        verifyFolder(m_verify.front());
        m_verify.pop_front();
    }
    while (!m_pending.empty() && sliceLeft()) {
        // New folders are read in parallel and entered in order.
        std::vector<Job> jobs;
        while (!m_pending.empty() && jobs.size() < 256) {
            const uint32_t folder = m_pending.front();
            m_pending.pop_front();
            if (m_store->flags(folder) & IndexStore::Deleted)
                continue;
            jobs.push_back({folder, m_store->path(folder), {}});
            watch(folder, jobs.back().path);
        }
        QtConcurrent::blockingMap(&m_readers, jobs, [this](Job& job) { readFolder(job); });
        if (closing()) {
            // Half-read folders are not entered; they are read again at the next start.
            return;
        }
        for (Job& job : jobs)
            if (!(m_store->flags(job.folder) & IndexStore::Deleted))
                applyFolder(job, false);
    }
    while (!m_dirty.isEmpty() && sliceLeft()) {
        const auto it = m_dirty.begin();
        const uint32_t folder = it.key();
        const bool recursive = it.value();
        m_dirty.erase(it);
        if (folder >= m_store->count() || (m_store->flags(folder) & IndexStore::Deleted))
            continue;
        ++m_rescans;
        processFolder(folder, recursive);
    }
    if (closing())
        return;
    const bool changed = m_store->modifications() != modifications;
    if (changed && !m_crawling)
        QMetaObject::invokeMethod(m_owner, &FileIndex::indexChanged, Qt::QueuedConnection);
    if (changed)
        m_changedSinceSave = true;
    publishStatus();
    const bool changesWaiting = !m_changes.empty() && !m_dirtyTimer->isActive();
    if (!m_pending.empty() || !m_dirty.isEmpty() || !m_verify.empty() || changesWaiting) {
        schedule();
        return;
    }
    if (m_changes.empty())
        finishedWork();
}

void IndexWorker::applyChange(uint32_t folder, const QByteArray& name) {
    if (folder >= m_store->count())
        return;
    const uint8_t folderFlags = m_store->flags(folder);
    // A folder not read yet gets the name from its listing.
    if ((folderFlags & IndexStore::Deleted) || !(folderFlags & IndexStore::Listed))
        return;
    const QByteArray folderPath = m_store->path(folder);
    const QByteArray path = joinPath(folderPath, name.constData());
    struct stat st;
    const bool exists = ::lstat(path.constData(), &st) == 0;
    const bool isDir = exists && S_ISDIR(st.st_mode);
    const NameCheck check = checkName(folderPath, name.constData());
    if (exists && check == NameCheck::NotUtf8)
        ++m_skippedNames;
    else if (exists && check == NameCheck::TooLong)
        ++m_skippedLongPaths;
    const bool wanted = exists && check == NameCheck::Ok &&
                        ((name[0] != '.' && !isDir) || shouldIndex(path, name.constData(), isDir));
    uint32_t existing;
    {
        std::unique_lock lock(m_store->lock);
        existing = m_store->child(folder, std::string_view(name.constData(), size_t(name.size())));
    }
    if (existing != IndexStore::kNone) {
        const uint8_t flags = m_store->flags(existing);
        if (wanted && bool(flags & IndexStore::Dir) == isDir) {
            const uint64_t size = isDir ? m_store->size(existing) : uint64_t(st.st_size);
            if (m_store->mtime(existing) != uint32_t(st.st_mtime) ||
                m_store->size(existing) != size) {
                std::unique_lock lock(m_store->lock);
                if (!isDir) {
                    m_store->setFlags(existing, flags & ~IndexStore::ContentDone);
                    m_contentCursor = std::min(m_contentCursor, existing);
                }
                m_store->setStat(existing, uint32_t(st.st_mtime), size);
            }
            return;
        }
        removeEntries({existing});
    }
    if (!wanted)
        return;
    uint8_t flags = isDir ? uint8_t(IndexStore::Dir) : uint8_t(0);
    if (S_ISLNK(st.st_mode))
        flags |= IndexStore::Symlink;
    uint32_t id;
    {
        std::unique_lock lock(m_store->lock);
        id = m_store->append({folder, name, uint32_t(st.st_mtime),
                              isDir ? folderStamp(st) : uint64_t(st.st_size), flags});
    }
    if (isDir)
        m_pending.push_back(id);
}

void IndexWorker::finishedWork() {
    {
        // The pass is over: the next one may meet these folders again.
        std::lock_guard lock(m_seenLock);
        m_seen = {};
    }
    if (m_crawling) {
        m_crawling = false;
        {
            std::unique_lock lock(m_store->lock);
            m_store->shrink();
        }
        compactIfWorthIt();
        save();
        publishStatus();
        QMetaObject::invokeMethod(m_owner, &FileIndex::crawlFinished, Qt::QueuedConnection);
    } else if (m_changedSinceSave && !m_saveTimer->isActive()) {
        m_saveTimer->start();
    }
    startContentPass();
}

bool IndexWorker::shouldIndex(const QByteArray& childPath, const char* name, bool isDir) const {
    if (name[0] == '.')
        return isDir && m_included.contains(childPath);
    if (!isDir)
        return true;
    if (m_excluded.contains(childPath))
        return false;
    // Pseudo file systems are never crawled through "/"; network and FUSE mounts only
    // when a rule names them (they are roots then).
    static const QSet<QByteArray> pseudo{"/proc", "/sys", "/dev", "/run"};
    return !pseudo.contains(childPath) && !m_mounts.isPruned(childPath);
}

IndexWorker::NameCheck IndexWorker::checkName(const QByteArray& folder, const char* name) {
    // The path with its terminating zero must fit PATH_MAX; a deeper entry could not
    // be opened by its path anyway.
    const size_t length = std::strlen(name);
    if (size_t(folder.size()) + 1 + length + 1 > PATH_MAX)
        return NameCheck::TooLong;
    // A name that is not UTF-8 would come back as a lossy path that opens nothing;
    // folder listings leave such names out too.
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return QUtf8StringView(name, qsizetype(length)).isValidUtf8() ? NameCheck::Ok
                                                                          : NameCheck::NotUtf8;
    return NameCheck::Ok;
}

void IndexWorker::processFolder(uint32_t folder, bool recursive) {
    Job job{folder, m_store->path(folder), {}};
    watch(folder, job.path);
    readFolder(job);
    applyFolder(job, recursive);
}

// Reads a folder's entries; touches nothing but the file system, so folders are read
// on several threads at once.
void IndexWorker::readFolder(Job& job) const {
    thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, int(gettid()), 10);
        lowered = true;
    }
    const QByteArray& path = job.path;
    job.exists = ::lstat(path.constData(), &job.self) == 0 && S_ISDIR(job.self.st_mode);
    if (job.exists && seenBefore(job)) {
        job.readable = true; // entered as an empty folder: its entries are indexed once
        return;
    }
    DIR* dir = job.exists ? ::opendir(path.constData()) : nullptr;
    if (!dir)
        return;
    job.readable = true;
    const int fd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        if (closing()) {
            job.interrupted = true;
            break;
        }
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        switch (checkName(path, name)) {
        case NameCheck::Ok:
            break;
        case NameCheck::NotUtf8:
            ++job.skippedNames;
            continue;
        case NameCheck::TooLong:
            ++job.skippedLongPaths;
            continue;
        }
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isDir = S_ISDIR(st.st_mode);
        if ((name[0] == '.' || isDir) && !shouldIndex(joinPath(path, name), name, isDir))
            continue;
        uint8_t flags = isDir ? uint8_t(IndexStore::Dir) : uint8_t(0);
        if (S_ISLNK(st.st_mode))
            flags |= IndexStore::Symlink;
        job.listing.push_back({QByteArray(name), uint32_t(st.st_mtime),
                               isDir ? folderStamp(st) : uint64_t(st.st_size), flags});
    }
    ::closedir(dir);
}

bool IndexWorker::seenBefore(const Job& job) const {
    {
        std::lock_guard lock(m_seenLock);
        // The index thread waits while folders are read, so the store holds still.
        const auto [it, added] = m_seen.try_emplace({job.self.st_dev, job.self.st_ino}, job.folder);
        if (!added && it->second != job.folder) {
            // A folder moved within the pass is the same folder under a new entry.
            if (!(m_store->flags(it->second) & IndexStore::Deleted))
                return true;
            it->second = job.folder;
        }
    }
    // Outside one pass only a mount can bring a folder back under itself (Linux has no
    // hard links to folders): compare a mount point with every folder above it.
    if (!m_mounts.isMountPoint(job.path))
        return false;
    QByteArray above = job.path;
    while (above.size() > 1) {
        above.truncate(qMax<qsizetype>(above.lastIndexOf('/'), 1));
        struct stat st;
        if (::lstat(above.constData(), &st) == 0 && st.st_dev == job.self.st_dev &&
            st.st_ino == job.self.st_ino)
            return true;
    }
    return false;
}

void IndexWorker::applyFolder(Job& job, bool recursive) {
    // A partial listing would drop every entry it did not reach.
    if (job.interrupted)
        return;
    const uint32_t folder = job.folder;
    const bool known = m_store->flags(folder) & IndexStore::Listed;
    const bool exists = job.exists;
    const struct stat& self = job.self;
    const std::vector<Listing>& listing = job.listing;
    if (!known) {
        m_skippedNames += job.skippedNames;
        m_skippedLongPaths += job.skippedLongPaths;
    }
    if (exists && !job.readable) {
        if (!known)
            ++m_unreadable;
    } else if (!exists && !m_store->isRoot(folder)) {
        // Gone: its parent hears of it by name.
        queueChange(m_store->parent(folder), folder);
        return;
    }

    QHash<QByteArray, uint32_t> existing;
    if (known)
        existing = m_store->children(folder);
    std::vector<uint32_t> drop;
    std::vector<uint32_t> subfolders;
    {
        std::unique_lock lock(m_store->lock);
        if (exists)
            m_store->setStat(folder, uint32_t(self.st_mtime), folderStamp(self));
        for (const Listing& item : listing) {
            const auto found = existing.find(item.name);
            if (found != existing.end()) {
                const uint32_t id = found.value();
                existing.erase(found);
                uint8_t flags = m_store->flags(id);
                if ((flags & IndexStore::Dir) == (item.flags & IndexStore::Dir)) {
                    if (m_store->mtime(id) != item.mtime || m_store->size(id) != item.size) {
                        if (!(flags & IndexStore::Dir)) {
                            m_store->setFlags(id, flags & ~IndexStore::ContentDone);
                            m_contentCursor = std::min(m_contentCursor, id);
                        }
                        m_store->setStat(id, item.mtime, item.size);
                    }
                    if ((flags & IndexStore::Dir) && recursive)
                        subfolders.push_back(id);
                    continue;
                }
                drop.push_back(id); // a file became a folder or the other way round
            }
            const uint32_t id =
                m_store->append({folder, item.name, item.mtime, item.size, item.flags});
            if (item.flags & IndexStore::Dir)
                m_pending.push_back(id);
        }
        m_store->setFlags(folder, m_store->flags(folder) | IndexStore::Listed);
    }
    for (uint32_t id : existing)
        drop.push_back(id);
    removeEntries(drop);
    for (uint32_t id : subfolders) {
        if (m_store->flags(id) & IndexStore::Listed)
            m_dirty.insert(id, true);
        else
            m_pending.push_back(id);
    }
}

void IndexWorker::removeEntries(const std::vector<uint32_t>& ids) {
    if (ids.empty())
        return;
    std::vector<QByteArray> paths;
    for (uint32_t id : ids)
        paths.push_back(m_store->path(id));
    std::vector<uint32_t> folders;
    {
        std::unique_lock lock(m_store->lock);
        folders = m_store->remove(ids);
    }
    bool watched = false;
    for (uint32_t folder : folders)
        if (m_store->flags(folder) & IndexStore::Watched)
            watched = true;
    if (watched)
        dropWatchesOfRemovedFolders();
    for (const QByteArray& path : paths)
        deleteContent(path, true);
}

void IndexWorker::watch(uint32_t folder, const QByteArray& path) {
    if (m_inotify < 0 || (m_store->flags(folder) & IndexStore::Watched))
        return;
    auto refuse = [&] {
        if (m_watchCount >= m_watchBudget && !m_reportedWatchShortage) {
            m_reportedWatchShortage = true;
            printErrorLine(QStringLiteral("Too few inotify watches are free to follow every "
                                          "indexed folder: the others are re-read every five "
                                          "minutes instead"));
        }
        if (m_store->flags(folder) & IndexStore::Unwatched)
            return;
        ++m_unwatched;
        std::unique_lock lock(m_store->lock);
        m_store->setFlags(folder, m_store->flags(folder) | IndexStore::Unwatched);
    };
    if (m_watchCount >= m_watchBudget)
        return refuse();
    const int wd = inotify_add_watch(m_inotify, path.constData(), kWatchMask);
    if (wd < 0) {
        if (errno == ENOSPC)
            m_watchBudget = m_watchCount;
        return refuse();
    }
    if (size_t(wd) >= m_folderByWd.size())
        m_folderByWd.resize(size_t(wd) + 1024, IndexStore::kNone);
    const uint32_t current = m_folderByWd[size_t(wd)];
    // A second path to the same folder (a bind mount) shares the watch; keep the first.
    if (current != IndexStore::kNone && !(m_store->flags(current) & IndexStore::Deleted))
        return;
    if (current == IndexStore::kNone)
        ++m_watchCount;
    m_folderByWd[size_t(wd)] = folder;
    if (m_store->flags(folder) & IndexStore::Unwatched)
        --m_unwatched;
    std::unique_lock lock(m_store->lock);
    m_store->setFlags(folder,
                      (m_store->flags(folder) | IndexStore::Watched) & ~IndexStore::Unwatched);
}

void IndexWorker::readWatchesFrom(const QString& procRoot) {
    // Leave at least as many watches to other programs as the index takes.
    const quint64 limit = readWatchLimit(procRoot);
    const quint64 held = readHeldWatches(procRoot);
    m_watchBudget = (limit > held ? limit - held : 0) / 2;
}

void IndexWorker::rescanUnwatched() {
    if (m_unwatched == 0)
        return;
    for (uint32_t i = 0; i < m_store->count(); ++i) {
        const uint8_t f = m_store->flags(i);
        if ((f & IndexStore::Unwatched) && (f & IndexStore::Listed) && !(f & IndexStore::Deleted))
            markDirty(i, false);
    }
    schedule();
}

void IndexWorker::dropWatchesOfRemovedFolders() {
    for (size_t wd = 0; wd < m_folderByWd.size(); ++wd) {
        const uint32_t folder = m_folderByWd[wd];
        if (folder == IndexStore::kNone || !(m_store->flags(folder) & IndexStore::Deleted))
            continue;
        inotify_rm_watch(m_inotify, int(wd));
        m_folderByWd[wd] = IndexStore::kNone;
        --m_watchCount;
    }
}

void IndexWorker::queueChange(uint32_t folder, const QByteArray& name) {
    QPair<uint32_t, QByteArray> change{folder, name};
    if (m_changeSet.contains(change))
        return;
    m_changeSet.insert(change);
    m_changes.emplace_back(folder, name);
    schedule();
}

void IndexWorker::queueChange(uint32_t folder, uint32_t child) {
    const auto name = m_store->rawName(child);
    queueChange(folder, QByteArray(name.data(), qsizetype(name.size())));
}

void IndexWorker::markDirty(uint32_t folder, bool recursive) {
    auto it = m_dirty.find(folder);
    if (it == m_dirty.end())
        m_dirty.insert(folder, recursive);
    else
        it.value() = it.value() || recursive;
}

void IndexWorker::readEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    bool any = false;
    while (true) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            p += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                simulateOverflow();
                continue;
            }
            if (event->wd < 0 || size_t(event->wd) >= m_folderByWd.size())
                continue;
            const uint32_t folder = m_folderByWd[size_t(event->wd)];
            if (folder == IndexStore::kNone)
                continue;
            if (event->mask & IN_IGNORED) {
                m_folderByWd[size_t(event->wd)] = IndexStore::kNone;
                --m_watchCount;
                std::unique_lock lock(m_store->lock);
                m_store->setFlags(folder, m_store->flags(folder) & ~IndexStore::Watched);
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The parent's own event removes it; a root has no parent to tell us.
                if (m_store->isRoot(folder))
                    markDirty(folder, true);
                any = true;
                continue;
            }
            if (event->len == 0 || event->name[0] == 0)
                continue; // about the folder itself: its parent hears of it by name
            queueChange(folder, QByteArray(event->name));
            any = true;
        }
    }
    if (any && !m_dirtyTimer->isActive())
        m_dirtyTimer->start();
}

void IndexWorker::simulateOverflow() {
    // Events were lost: every indexed folder may be stale. The rescan re-reads them in
    // slices, reading events in between.
    for (uint32_t root : m_store->roots())
        markDirty(root, true);
    schedule();
}

void IndexWorker::readMountsFrom(const QString& path) {
    m_mountsPath = path;
    m_mounts = MountTable::read(path);
    // The kernel flags the mount table when it changes: read it again then.
    delete m_mountsNotifier;
    m_mountsNotifier = nullptr;
    if (m_mountsFd >= 0)
        ::close(m_mountsFd);
    m_mountsFd = path.startsWith(QLatin1String("/proc/"))
                     ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)
                     : -1;
    if (m_mountsFd >= 0) {
        m_mountsNotifier = new QSocketNotifier(m_mountsFd, QSocketNotifier::Exception, this);
        connect(m_mountsNotifier, &QSocketNotifier::activated, this,
                [this] { m_mounts = MountTable::read(m_mountsPath); });
    }
}

void IndexWorker::compactIfWorthIt() {
    if (m_store->deletedCount() < 1024 || m_store->deletedCount() * 5 < m_store->count())
        return;
    if (!m_pending.empty() || !m_dirty.isEmpty() || !m_verify.empty() || !m_changes.empty())
        return;
    std::vector<uint32_t> map;
    {
        std::unique_lock lock(m_store->lock);
        map = m_store->compact();
    }
    for (size_t wd = 0; wd < m_folderByWd.size(); ++wd) {
        const uint32_t folder = m_folderByWd[wd];
        if (folder == IndexStore::kNone)
            continue;
        m_folderByWd[wd] = folder < map.size() ? map[folder] : IndexStore::kNone;
        if (m_folderByWd[wd] == IndexStore::kNone) {
            inotify_rm_watch(m_inotify, int(wd));
            --m_watchCount;
        }
    }
    m_contentCursor = 0;
    if (m_contentRetryFrom != IndexStore::kNone)
        m_contentRetryFrom = 0;
    std::lock_guard lock(m_seenLock);
    m_seen = {};
}

void IndexWorker::save() {
    if (!m_db || !m_haveRules)
        return;
    compactIfWorthIt();
    // Only this thread writes the store: the shared lock is enough to read it.
    std::shared_lock lock(m_store->lock);
    if (m_store->save(m_db, m_rulesKey))
        m_changedSinceSave = false;
}

void IndexWorker::shutdown() {
    if (m_changedSinceSave && !m_crawling)
        save();
    if (m_notifier)
        m_notifier->setEnabled(false);
}

// --- content -------------------------------------------------------------------------

void IndexWorker::deleteContent(const QByteArray& path, bool subtree) {
    if (!m_db)
        return;
    sqlite3_stmt* st = nullptr;
    const char* sql = subtree ? "SELECT id FROM docs WHERE path = ?1 OR (path >= ?2 AND path < ?3)"
                              : "SELECT id FROM docs WHERE path = ?1";
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
        return;
    const QByteArray low = path + '/', high = path + '0';
    sqlite3_bind_blob(st, 1, path.constData(), int(path.size()), SQLITE_STATIC);
    if (subtree) {
        sqlite3_bind_blob(st, 2, low.constData(), int(low.size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 3, high.constData(), int(high.size()), SQLITE_STATIC);
    }
    std::vector<sqlite3_int64> ids;
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    if (ids.empty())
        return;
    const bool ownTransaction = sqlite3_get_autocommit(m_db);
    if (ownTransaction)
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    for (sqlite3_int64 id : ids) {
        const QByteArray sql2 = "DELETE FROM content WHERE rowid=" + QByteArray::number(id) +
                                "; DELETE FROM docs WHERE id=" + QByteArray::number(id) + ';';
        sqlite3_exec(m_db, sql2.constData(), nullptr, nullptr, nullptr);
    }
    if (ownTransaction && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void IndexWorker::indexContentSlice() {
    if (!m_dirty.isEmpty() || !m_pending.empty() || !m_db) {
        // Names first; content resumes once the names are complete again.
        m_contentIndexing = false;
        publishStatus();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // A file counts as done only once its text is committed; one that fails is tried
    // again later.
    std::vector<uint32_t> done;
    const uint32_t sliceStart = m_contentCursor;
    uint32_t failed = IndexStore::kNone;
    quint64 added = 0;
    auto exec = [this](const char* sql) {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    sqlite3_stmt* insertDoc = nullptr;
    sqlite3_stmt* insertBody = nullptr;
    bool ok = exec("BEGIN") &&
              sqlite3_prepare_v2(m_db, "INSERT INTO docs(path, size, mtime) VALUES(?, ?, ?)", -1,
                                 &insertDoc, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(m_db, "INSERT INTO content(rowid, body) VALUES(?, ?)", -1,
                                 &insertBody, nullptr) == SQLITE_OK;
    const uint32_t count = m_store->count();
    while (ok && m_contentCursor < count && clock.elapsed() < kSliceMs) {
        const uint32_t id = m_contentCursor++;
        const uint8_t flags = m_store->flags(id);
        if (flags &
            (IndexStore::Dir | IndexStore::Deleted | IndexStore::ContentDone | IndexStore::Symlink))
            continue;
        const auto raw = m_store->rawName(id);
        const QString name = QFile::decodeName(QByteArray(raw.data(), qsizetype(raw.size())));
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString suffix = dot > 0 ? name.mid(dot + 1).toLower() : QString();
        auto known = m_textBySuffix.constFind(suffix);
        bool isText;
        if (!suffix.isEmpty() && known != m_textBySuffix.cend()) {
            isText = known.value();
        } else {
            auto type = ContentType::forFileName(name);
            if (!type && !suffix.isEmpty())
                type = ContentType::fromFilenameExtension(suffix);
            isText = type && type->conforms(ContentType::text());
            if (!suffix.isEmpty())
                m_textBySuffix.insert(suffix, isText);
        }
        const QByteArray path = m_store->path(id);
        deleteContent(path, false);
        QByteArray folded;
        bool hasText =
            isText && m_store->size(id) > 0 && m_store->size(id) <= uint64_t(kMaxContentBytes);
        if (hasText) {
            const QByteArray bytes =
                RegularFile::readStart(QFile::decodeName(path), kMaxContentBytes + 1);
            hasText = !bytes.isEmpty() && bytes.size() <= kMaxContentBytes && !bytes.contains('\0');
            if (hasText)
                folded =
                    foldText(QUtf8StringView(bytes).isValidUtf8() ? QString::fromUtf8(bytes)
                                                                  : QString::fromLatin1(bytes));
        }
        if (hasText) {
            sqlite3_bind_blob(insertDoc, 1, path.constData(), int(path.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insertDoc, 2, sqlite3_int64(m_store->size(id)));
            sqlite3_bind_int64(insertDoc, 3, m_store->mtime(id));
            bool stored = m_failContentInserts <= 0 && sqlite3_step(insertDoc) == SQLITE_DONE;
            if (stored) {
                sqlite3_bind_int64(insertBody, 1, sqlite3_last_insert_rowid(m_db));
                sqlite3_bind_text(insertBody, 2, folded.constData(), int(folded.size()),
                                  SQLITE_STATIC);
                stored = sqlite3_step(insertBody) == SQLITE_DONE;
            } else if (m_failContentInserts > 0) {
                --m_failContentInserts;
            }
            sqlite3_reset(insertDoc);
            sqlite3_reset(insertBody);
            if (!stored) {
                failed = id;
                break;
            }
            ++added;
        }
        done.push_back(id);
    }
    sqlite3_finalize(insertDoc);
    sqlite3_finalize(insertBody);
    // One transaction per slice (a savepoint per file would make the text index flush a
    // segment per file): a failure undoes the slice, whose files are tried again later.
    if (ok && failed == IndexStore::kNone && exec("COMMIT")) {
        std::unique_lock lock(m_store->lock);
        for (uint32_t id : done)
            m_store->setFlags(id, m_store->flags(id) | IndexStore::ContentDone);
        m_contentAdded += added;
    } else {
        if (!sqlite3_get_autocommit(m_db))
            exec("ROLLBACK");
        m_contentRetryFrom = std::min(m_contentRetryFrom, sliceStart);
        // Go on after a file that failed; when the database itself failed, wait.
        m_contentCursor = failed == IndexStore::kNone ? count : failed + 1;
    }
    if (m_contentAdded > 0)
        m_changedSinceSave = true;
    if (m_contentCursor < m_store->count()) {
        QTimer::singleShot(0, this, &IndexWorker::indexContentSlice);
        return;
    }
    m_contentIndexing = false;
    if (m_contentAdded > 0 && !m_saveTimer->isActive())
        m_saveTimer->start();
    m_contentAdded = 0;
    if (m_contentRetryFrom != IndexStore::kNone) {
        if (!m_contentRetryTimer->isActive())
            m_contentRetryTimer->start();
        publishStatus();
        return;
    }
    publishStatus();
    QMetaObject::invokeMethod(m_owner, &FileIndex::contentIndexingFinished, Qt::QueuedConnection);
}

void IndexWorker::retryContent() {
    m_contentCursor =
        std::min(m_contentCursor, std::exchange(m_contentRetryFrom, IndexStore::kNone));
    startContentPass();
}

void IndexWorker::startContentPass() {
    if (m_contentIndexing)
        return;
    m_contentIndexing = true;
    publishStatus();
    QTimer::singleShot(0, this, &IndexWorker::indexContentSlice);
}

void IndexWorker::failContentInserts(int count) {
    m_failContentInserts = count;
}

void IndexWorker::contentDamaged(quint64 inode) {
    struct stat st;
    if (!m_db || ::stat(QFile::encodeName(m_databasePath).constData(), &st) != 0 ||
        quint64(st.st_ino) != inode)
        return; // read-only here, or already rebuilt
    if (!m_reportedDamage)
        printErrorLine(QStringLiteral("The file index's text content is damaged: rebuilding it"));
    m_reportedDamage = true;
    // The damaged pages may lie anywhere in the file: start a new one from the names.
    if (!openDatabase(true)) {
        reportUnstorable();
        return;
    }
    {
        std::unique_lock lock(m_store->lock);
        for (uint32_t id = 0; id < m_store->count(); ++id)
            m_store->setFlags(id, m_store->flags(id) & ~IndexStore::ContentDone);
    }
    m_contentCursor = 0;
    m_contentRetryFrom = IndexStore::kNone;
    m_changedSinceSave = true;
    if (!m_crawling)
        save();
    startContentPass();
}

void IndexWorker::publishStatus() {
    FileIndex::Status s;
    s.crawling = m_crawling || !m_haveRules;
    s.contentIndexing = m_contentIndexing || m_contentRetryFrom != IndexStore::kNone;
    {
        std::shared_lock lock(m_store->lock);
        s.entries = m_store->liveCount();
        s.memoryBytes = m_store->memoryBytes();
    }
    s.unreadableFolders = m_unreadable;
    s.skippedNames = m_skippedNames;
    s.skippedLongPaths = m_skippedLongPaths;
    s.watchedFolders = m_watchCount;
    s.unwatchedFolders = m_unwatched;
    s.rescans = m_rescans;
    s.loadedFromDisk = m_loaded;
    QMutexLocker lock(&m_statusLock);
    m_status = s;
}

FileIndex::Status IndexWorker::status() const {
    QMutexLocker lock(&m_statusLock);
    return m_status;
}
