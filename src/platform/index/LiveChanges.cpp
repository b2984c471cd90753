/*
 * Follows changes in indexed folders through inotify watches, falling back to fanotify marks and
 * then to a five-minute recheck for folders neither can cover. Each budget is half of what the
 * per-user limit leaves after counting what this user's processes already hold. Events turn into
 * (folder, name) changes in a first-in, first-out queue that drops duplicates; each burst starts a
 * 50 ms settle timer whose timeout emits workWaiting. Watch state lives in the store's Watched and
 * Unwatched flags, and m_folderByWd maps watch descriptors to folder ids and is renumbered when
 * the store compacts.
 */
#include "platform/index/LiveChanges.h"

#include "platform/Log.h"
#include "platform/index/IndexStore.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// IN_ONLYDIR refuses a path that is no longer a folder, IN_DONT_FOLLOW refuses to follow a
// symlink, and IN_EXCL_UNLINK stops events for children already unlinked; IN_CLOSE_WRITE and
// IN_ATTRIB report content and metadata changes.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// The fallback applies only when the file cannot be opened; contents that do not parse as a number
// give 0.
quint64 readLimit(const QString& procRoot, const char* file, quint64 otherwise) {
    QFile limit(procRoot + QLatin1String(file));
    if (!limit.open(QIODevice::ReadOnly))
        return otherwise;
    return limit.readAll().trimmed().toULongLong();
}

struct Held {
    quint64 watches = 0;
    quint64 marks = 0;
};

// The inotify watches and fanotify marks this user's processes hold: the limits are per
// user, so these are not free for the index.
Held readHeld(const QString& procRoot) {
    Held held;
    const uid_t uid = ::getuid();
    const QByteArray root = QFile::encodeName(procRoot);
    DIR* processes = ::opendir(root.constData());
    if (!processes)
        return held;
    while (const dirent* process = ::readdir(processes)) {
        const char* pid = process->d_name;
        // Only entries starting with a digit 1 to 9 are process ids; ".", ".." and names such as
        // "self" are skipped.
        if (*pid < '1' || *pid > '9')
            continue;
        const QByteArray base = root + '/' + pid;
        struct stat owner;
        // Processes of other users are skipped.
        if (::stat(base.constData(), &owner) != 0 || owner.st_uid != uid)
            continue;
        DIR* fds = ::opendir((base + "/fd").constData());
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            // readlink does not terminate the string and returns -1 on error; n is clamped at 0,
            // so a failed read gives an empty kind that matches neither type.
            char target[64];
            const ssize_t n =
                ::readlink((base + "/fd/" + fd->d_name).constData(), target, sizeof target);
            const std::string_view kind(target, size_t(std::max<ssize_t>(n, 0)));
            quint64* count = kind == "anon_inode:inotify"      ? &held.watches
                             : kind == "anon_inode:[fanotify]" ? &held.marks
                                                               : nullptr;
            if (!count)
                continue;
            QFile info(QFile::decodeName(base + "/fdinfo/" + fd->d_name));
            if (!info.open(QIODevice::ReadOnly))
                continue;
            // Each "inotify wd:" line in fdinfo is one watch and each "fanotify ino:" line one
            // mark; the bool adds 1 or 0.
            for (const QByteArray& line : info.readAll().split('\n'))
                *count += line.startsWith("inotify wd:") || line.startsWith("fanotify ino:");
        }
        ::closedir(fds);
    }
    ::closedir(processes);
    return held;
}
} // namespace

LiveChanges::LiveChanges(IndexStore& store, QObject* parent) : QObject(parent), m_store(store) {
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(50);
    connect(m_settleTimer, &QTimer::timeout, this, &LiveChanges::workWaiting);
    // Folders without a watch (over the budget, or the watch failed) hear of no change:
    // look at them now and then.
    m_unwatchedTimer = new QTimer(this);
    m_unwatchedTimer->setInterval(5 * 60 * 1000);
    connect(m_unwatchedTimer, &QTimer::timeout, this, &LiveChanges::checkUnwatched);
    m_unwatchedTimer->start();

    // The budgets must be known before the first watch is asked for.
    readWatchesFrom(QStringLiteral("/proc"));
    openInotify();
}

void LiveChanges::openInotify() {
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LiveChanges::readEvents);
    }
}

// The fanotify group is opened only on first need. A refusal sets m_marksRefused, which only
// checkUnwatched clears.
bool LiveChanges::openMarks() {
    if (m_markNotifier)
        return true;
    if (!m_marks.open()) {
        m_marksRefused = true;
        return false;
    }
    m_markNotifier = new QSocketNotifier(m_marks.fd(), QSocketNotifier::Read, this);
    connect(m_markNotifier, &QSocketNotifier::activated, this, &LiveChanges::readMarkEvents);
    return true;
}

LiveChanges::~LiveChanges() {
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void LiveChanges::stop() {
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_markNotifier)
        m_markNotifier->setEnabled(false);
}

void LiveChanges::watch(uint32_t folder, const QByteArray& path) {
    if (m_store.flags(folder) & IndexStore::Watched)
        return;
    if (inotifyFree()) {
        const int wd = inotify_add_watch(m_inotify, path.constData(), kWatchMask);
        if (wd >= 0)
            return addWatch(folder, wd);
        // ENOSPC means the user's limit is reached: the budget drops to the watches now held.
        if (errno == ENOSPC)
            m_watchBudget = m_watchCount;
    }
    if (marksFree() && openMarks()) {
        switch (m_marks.mark(folder, path, m_store)) {
        case FolderMarks::Outcome::Marked:
            return setWatched(folder);
        case FolderMarks::Outcome::Full:
            // As with ENOSPC, the mark budget drops to the marks now held.
            m_markBudget = m_marks.count();
            break;
        case FolderMarks::Outcome::Refused:
            break;
        }
    }
    // Without an inotify instance (the user's are all taken) no folder gets a watch.
    if (!watchesFree() && !m_reportedWatchShortage) {
        m_reportedWatchShortage = true;
        printErrorLine(QStringLiteral("Too few inotify watches and fanotify marks are free to "
                                      "follow every indexed folder: the others are re-read "
                                      "every five minutes instead"));
    }
    // The counters grow only the first time a folder is flagged, so repeated calls for it do not
    // count it twice.
    if (m_store.flags(folder) & IndexStore::Unwatched)
        return;
    ++m_unwatched;
    ++m_unwatchedMarks;
    std::unique_lock lock(m_store.lock);
    m_store.setFlags(folder, m_store.flags(folder) | IndexStore::Unwatched);
}

void LiveChanges::addWatch(uint32_t folder, int wd) {
    // Grows 1024 slots past the new descriptor so that most new watches need no resize; new slots
    // hold kNone.
    if (size_t(wd) >= m_folderByWd.size())
        m_folderByWd.resize(size_t(wd) + 1024, IndexStore::kNone);
    const uint32_t current = m_folderByWd[size_t(wd)];
    // A second path to the same folder (a bind mount) shares the watch; keep the first.
    if (current != IndexStore::kNone && !(m_store.flags(current) & IndexStore::Deleted))
        return;
    // Taking over a deleted folder's slot reuses its watch, so the count grows only for a free
    // slot.
    if (current == IndexStore::kNone)
        ++m_watchCount;
    m_folderByWd[size_t(wd)] = folder;
    setWatched(folder);
}

void LiveChanges::setWatched(uint32_t folder) {
    // The counter drops only if the folder was counted as unwatched.
    if (m_store.flags(folder) & IndexStore::Unwatched)
        --m_unwatched;
    std::unique_lock lock(m_store.lock);
    m_store.setFlags(folder,
                     (m_store.flags(folder) | IndexStore::Watched) & ~IndexStore::Unwatched);
}

void LiveChanges::readWatchesFrom(const QString& procRoot) {
    // Leave at least as many watches to other programs as the index takes.
    const auto half = [](quint64 limit, quint64 held) {
        return (limit > held ? limit - held : 0) / 2;
    };
    const Held held = readHeld(procRoot);
    m_budgetRead = m_watchBudget =
        half(readLimit(procRoot, "/sys/fs/inotify/max_user_watches", 8192), held.watches);
    // Without the file the kernel has no fanotify to offer.
    m_markBudgetRead = m_markBudget =
        half(readLimit(procRoot, "/sys/fs/fanotify/max_user_marks", 0), held.marks);
}

// unwatchedCheckDue makes the crawler re-read the unwatched folders, and workWaiting schedules the
// worker to do it.
void LiveChanges::checkUnwatched() {
    if (m_unwatched == 0)
        return;
    // Watches or an instance another program has given back since are taken up again;
    // while none is free, this costs a refused call.
    if (m_inotify < 0)
        openInotify();
    m_marksRefused = false;
    m_watchBudget = m_budgetRead;
    m_markBudget = m_markBudgetRead;
    emit unwatchedCheckDue();
    emit workWaiting();
}

// Clears the Unwatched flag of each removed folder, and scans the watch table only if at least one
// of them had a watch.
void LiveChanges::foldersRemoved(const std::vector<uint32_t>& folders) {
    bool watched = false;
    for (uint32_t folder : folders) {
        const uint8_t flags = m_store.flags(folder);
        watched = watched || (flags & IndexStore::Watched);
        if (!(flags & IndexStore::Unwatched))
            continue;
        --m_unwatched;
        std::unique_lock lock(m_store.lock);
        m_store.setFlags(folder, flags & ~IndexStore::Unwatched);
    }
    if (!watched)
        return;
    dropWatchesOfRemovedFolders();
    m_marks.dropRemoved(m_store);
}

void LiveChanges::dropWatchesOfRemovedFolders() {
    for (size_t wd = 0; wd < m_folderByWd.size(); ++wd) {
        const uint32_t folder = m_folderByWd[wd];
        if (folder == IndexStore::kNone || !(m_store.flags(folder) & IndexStore::Deleted))
            continue;
        // The IN_IGNORED event this causes later finds the slot at kNone and is skipped, so the
        // count is not lowered twice.
        inotify_rm_watch(m_inotify, int(wd));
        m_folderByWd[wd] = IndexStore::kNone;
        --m_watchCount;
    }
}

void LiveChanges::renumber(const std::vector<uint32_t>& map) {
    m_marks.renumber(map);
    for (size_t wd = 0; wd < m_folderByWd.size(); ++wd) {
        const uint32_t folder = m_folderByWd[wd];
        if (folder == IndexStore::kNone)
            continue;
        // An id past the end of the map or mapped to kNone belongs to a dropped folder, whose
        // watch is removed.
        m_folderByWd[wd] = folder < map.size() ? map[folder] : IndexStore::kNone;
        if (m_folderByWd[wd] == IndexStore::kNone) {
            inotify_rm_watch(m_inotify, int(wd));
            --m_watchCount;
        }
    }
}

void LiveChanges::queueChange(uint32_t folder, const QByteArray& name) {
    QPair<uint32_t, QByteArray> change{folder, name};
    // The set drops a change already queued; the deque keeps the order of arrival.
    if (m_changeSet.contains(change))
        return;
    m_changeSet.insert(change);
    m_changes.emplace_back(folder, name);
    emit workWaiting();
}

void LiveChanges::queueChange(uint32_t folder, uint32_t child) {
    // Looks up the child's raw name and queues it as a named change in folder.
    const auto name = m_store.rawName(child);
    queueChange(folder, QByteArray(name.data(), qsizetype(name.size())));
}

bool LiveChanges::settling() const {
    return m_settleTimer->isActive();
}

// Call only when hasChanges() is true. Removing the pair from the set lets the same name be queued
// again.
std::pair<uint32_t, QByteArray> LiveChanges::takeChange() {
    auto change = std::move(m_changes.front());
    m_changes.pop_front();
    m_changeSet.remove({change.first, change.second});
    return change;
}

void LiveChanges::readEvents() {
    // The descriptor is non-blocking, so the loop reads until read returns 0 or fails when
    // drained.
    alignas(inotify_event) char buffer[64 * 1024];
    bool any = false;
    while (true) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // The pointer moves past the name before any check, so every continue goes on to the
            // next event.
            p += sizeof(inotify_event) + event->len;
            // Lost events make the worker rescan every root.
            if (event->mask & IN_Q_OVERFLOW) {
                emit overflowed();
                continue;
            }
            if (event->wd < 0 || size_t(event->wd) >= m_folderByWd.size())
                continue;
            const uint32_t folder = m_folderByWd[size_t(event->wd)];
            if (folder == IndexStore::kNone)
                continue;
            // IN_IGNORED comes when the watch ends, whether the kernel removed it or
            // inotify_rm_watch did: the slot is freed and the folder loses Watched.
            if (event->mask & IN_IGNORED) {
                m_folderByWd[size_t(event->wd)] = IndexStore::kNone;
                --m_watchCount;
                std::unique_lock lock(m_store.lock);
                m_store.setFlags(folder, m_store.flags(folder) & ~IndexStore::Watched);
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The parent's own event removes it; a root has no parent to tell us.
                if (m_store.isRoot(folder))
                    emit foldersStale({folder}, true);
                any = true;
                continue;
            }
            if (event->len == 0 || event->name[0] == 0)
                continue; // about the folder itself: its parent hears of it by name
            queueChange(folder, QByteArray(event->name));
            any = true;
        }
    }
    // The timer is not restarted while it runs, so changes are taken 50 ms after the first event
    // of a burst.
    if (any && !m_settleTimer->isActive())
        m_settleTimer->start();
}

void LiveChanges::readMarkEvents() {
    bool any = false;
    const bool complete = m_marks.read([&](const FolderMarks::Event& event) {
        if (event.folderGone) {
            std::unique_lock lock(m_store.lock);
            m_store.setFlags(event.folder, m_store.flags(event.folder) & ~IndexStore::Watched);
        }
        if (event.name.isEmpty()) {
            // As with inotify: the parent hears of it by name; a root has no parent.
            if ((event.folderGone || event.folderMoved) && m_store.isRoot(event.folder))
                emit foldersStale({event.folder}, true);
            any = any || event.folderGone || event.folderMoved;
            return;
        }
        queueChange(event.folder, event.name);
        any = true;
    });
    // read returns false when events were lost, which is handled as an inotify overflow.
    if (!complete)
        emit overflowed();
    if (any && !m_settleTimer->isActive())
        m_settleTimer->start();
}
