#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

class IndexStore;
class MountTable;
struct IndexRules;

// One folder's entries as read from the disk, before they are entered in the index.
struct FolderListing {
    struct Entry {
        QByteArray name;
        uint32_t mtime;
        uint64_t size;
        uint8_t flags;
    };
    uint32_t folder;
    QByteArray path;
    std::vector<Entry> entries;
    struct stat self {};
    bool exists = false;
    bool readable = false;
    bool interrupted = false; // quitting cut the listing short: it must not be entered
    quint64 skippedNames = 0, skippedLongPaths = 0;
};

// Reads folders for the crawl. Touches nothing but the file system (and a look at the
// store, which holds still meanwhile), so several folders are read on threads at once.
// Within one pass no folder is read twice, whatever paths lead to it.
class FolderScan {
public:
    FolderScan(const IndexStore& store, const IndexRules& rules, const MountTable& mounts,
               const std::atomic<bool>& closing);

    void read(FolderListing& listing) const;
    // The pass is over (or ids were renumbered): the next one may meet these folders again.
    void endPass();

    // Whether a name found on disk can be indexed.
    enum class NameCheck { Ok, NotUtf8, TooLong };
    static NameCheck checkName(const QByteArray& folder, const char* name);

private:
    // True when the folder was read in this pass under another entry, or is its own
    // ancestor (a bind mount inside itself): it is then not read again.
    bool seenBefore(const FolderListing& listing) const;

    const IndexStore& m_store;
    const IndexRules& m_rules;
    const MountTable& m_mounts;
    const std::atomic<bool>& m_closing;
    // Folders read in this pass, by (device, inode).
    mutable std::mutex m_seenLock;
    struct FileIdHash {
        size_t operator()(const std::pair<dev_t, ino_t>& id) const {
            return std::hash<uint64_t>{}(uint64_t(id.second) * 0x9e3779b97f4a7c15ull ^
                                         uint64_t(id.first));
        }
    };
    mutable std::unordered_map<std::pair<dev_t, ino_t>, uint32_t, FileIdHash> m_seen;
};

// "folder/name", whether or not the folder ends in a slash ("/").
QByteArray joinPath(const QByteArray& dir, const char* name);
// A folder's modification time to the nanosecond: a change within the same second as
// the last save must still be seen after a restart. Kept in the size field, which
// folders do not use. Only a change matters, so the low 32 bits do.
uint32_t folderStamp(const struct stat& st);
