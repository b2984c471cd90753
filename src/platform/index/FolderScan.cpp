#include "platform/index/FolderScan.h"

#include "platform/index/IndexRules.h"
#include "platform/index/IndexStore.h"
#include "platform/index/MountTable.h"

#include <QUtf8StringView>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

QByteArray joinPath(const QByteArray& dir, const char* name) {
    QByteArray out = dir;
    if (!out.endsWith('/'))
        out.append('/');
    out.append(name);
    return out;
}

uint32_t folderStamp(const struct stat& st) {
    return uint32_t(uint64_t(st.st_mtim.tv_sec) * 1000000000ull + uint64_t(st.st_mtim.tv_nsec));
}

FolderScan::FolderScan(const IndexStore& store, const IndexRules& rules, const MountTable& mounts,
                       const std::atomic<bool>& closing)
    : m_store(store), m_rules(rules), m_mounts(mounts), m_closing(closing) {}

FolderScan::NameCheck FolderScan::checkName(const QByteArray& folder, const char* name) {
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

void FolderScan::read(FolderListing& listing) const {
    thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, int(gettid()), 10);
        lowered = true;
    }
    const QByteArray& path = listing.path;
    listing.exists = ::lstat(path.constData(), &listing.self) == 0 && S_ISDIR(listing.self.st_mode);
    if (listing.exists && seenBefore(listing)) {
        listing.readable = true; // entered as an empty folder: its entries are indexed once
        return;
    }
    DIR* dir = listing.exists ? ::opendir(path.constData()) : nullptr;
    if (!dir)
        return;
    listing.readable = true;
    const int fd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        if (m_closing.load(std::memory_order_relaxed)) {
            listing.interrupted = true;
            break;
        }
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        switch (checkName(path, name)) {
        case NameCheck::Ok:
            break;
        case NameCheck::NotUtf8:
            ++listing.skippedNames;
            continue;
        case NameCheck::TooLong:
            ++listing.skippedLongPaths;
            continue;
        }
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isDir = S_ISDIR(st.st_mode);
        if ((name[0] == '.' || isDir) &&
            !m_rules.admits(joinPath(path, name), name, isDir, m_mounts))
            continue;
        uint8_t flags = isDir ? uint8_t(IndexStore::Dir) : uint8_t(0);
        if (S_ISLNK(st.st_mode))
            flags |= IndexStore::Symlink;
        listing.entries.push_back({QByteArray(name), uint32_t(st.st_mtime),
                                   isDir ? folderStamp(st) : uint64_t(st.st_size), flags});
    }
    ::closedir(dir);
}

bool FolderScan::seenBefore(const FolderListing& listing) const {
    {
        std::lock_guard lock(m_seenLock);
        // The index thread waits while folders are read, so the store holds still.
        const auto [it, added] =
            m_seen.try_emplace({listing.self.st_dev, listing.self.st_ino}, listing.folder);
        if (!added && it->second != listing.folder) {
            // A folder moved within the pass is the same folder under a new entry.
            if (!(m_store.flags(it->second) & IndexStore::Deleted))
                return true;
            it->second = listing.folder;
        }
    }
    // Outside one pass only a mount can bring a folder back under itself (Linux has no
    // hard links to folders): compare a mount point with every folder above it.
    if (!m_mounts.isMountPoint(listing.path))
        return false;
    QByteArray above = listing.path;
    while (above.size() > 1) {
        above.truncate(qMax<qsizetype>(above.lastIndexOf('/'), 1));
        struct stat st;
        if (::lstat(above.constData(), &st) == 0 && st.st_dev == listing.self.st_dev &&
            st.st_ino == listing.self.st_ino)
            return true;
    }
    return false;
}

void FolderScan::endPass() {
    std::lock_guard lock(m_seenLock);
    m_seen = {};
}
