#pragma once

#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class IndexStore;

// Hears of changes in folders through fanotify inode marks, which have a budget of
// their own once inotify's watches run short. An event names its folder by file handle:
// a table made when marking maps the handle back to the folder.
class FolderMarks {
public:
    FolderMarks() = default;
    ~FolderMarks();
    FolderMarks(const FolderMarks&) = delete;
    FolderMarks& operator=(const FolderMarks&) = delete;

    // The kernel may refuse an instance (before 5.13, or all of the user's are taken).
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    size_t count() const { return size_t(m_folderByHandle.size()); }

    enum class Outcome {
        Marked,
        Refused, // this folder cannot be marked (its file system has no handles, ...)
        Full,    // the user's marks are all taken
    };
    Outcome mark(uint32_t folder, const QByteArray& path, const IndexStore& store);
    // Unmarks the folders the store has deleted, where their path still leads to them.
    void dropRemoved(const IndexStore& store);
    // After compaction: marks follow their folders' new ids (kNone: forgotten).
    void renumber(const std::vector<uint32_t>& map);

    struct Event {
        uint32_t folder;
        QByteArray name; // empty: about the folder itself
        bool folderMoved;
        bool folderGone; // its mark is gone with it
    };
    // Reads what is queued. Returns false if the kernel dropped events.
    bool read(const std::function<void(const Event&)>& handle);

private:
    bool handleKey(int fd, quint64& key);

    int m_fd = -1;
    QHash<quint64, uint32_t> m_folderByHandle;
    std::unordered_map<int, quint64> m_fsidByMount;
};
