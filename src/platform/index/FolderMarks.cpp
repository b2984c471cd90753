/*
 * Watches the indexed folders through fanotify and turns its events back into the index's folder
 * ids. Each mark is keyed by a hash of the folder's file system id and its file handle. Events
 * reported with FAN_REPORT_DFID_NAME carry the same pair for the parent folder, so read() finds
 * the folder id through that key and passes on the entry name. open() must succeed before mark()
 * does anything. dropRemoved() and renumber() keep the key-to-id table in step with the index
 * after deletions and renumbering.
 */
#include "platform/index/FolderMarks.h"

#include "platform/index/IndexStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {
// FAN_EVENT_ON_CHILD makes a folder's mark report changes to its direct entries; FAN_ONDIR
// includes entries that are themselves folders; the SELF bits report the marked folder moving or
// going.
constexpr uint64_t kMarkMask = FAN_CREATE | FAN_DELETE | FAN_MOVED_FROM | FAN_MOVED_TO |
                               FAN_CLOSE_WRITE | FAN_ATTRIB | FAN_DELETE_SELF | FAN_MOVE_SELF |
                               FAN_ONDIR | FAN_EVENT_ON_CHILD;

// A handle is unique within its file system only: the key takes the file system's id too.
quint64 keyOf(const __kernel_fsid_t& fsid, const file_handle& handle) {
    unsigned char bytes[sizeof fsid + sizeof handle.handle_type + MAX_HANDLE_SZ];
    // Clamped so that a handle_bytes above MAX_HANDLE_SZ cannot copy past the buffer.
    const size_t length = std::min<size_t>(handle.handle_bytes, MAX_HANDLE_SZ);
    std::memcpy(bytes, &fsid, sizeof fsid);
    std::memcpy(bytes + sizeof fsid, &handle.handle_type, sizeof handle.handle_type);
    std::memcpy(bytes + sizeof fsid + sizeof handle.handle_type, handle.f_handle, length);
    return quint64(qHashBits(bytes, sizeof fsid + sizeof handle.handle_type + length));
}
// A folder by its path, never through a symbolic link, as the index lists it.
int openFolder(const QByteArray& path) {
    // O_NOFOLLOW makes a symbolic link as the last component fail to open instead of reaching its
    // target.
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}
} // namespace

FolderMarks::~FolderMarks() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderMarks::open() {
    // A second call keeps the existing descriptor. FAN_NONBLOCK lets read() stop once the queue is
    // empty.
    if (m_fd < 0)
        m_fd = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_NONBLOCK | FAN_CLOEXEC,
                             O_RDONLY | O_LARGEFILE);
    return m_fd >= 0;
}

bool FolderMarks::handleKey(int fd, quint64& key) {
    alignas(file_handle) unsigned char storage[sizeof(file_handle) + MAX_HANDLE_SZ] = {};
    auto* handle = reinterpret_cast<file_handle*>(storage);
    // name_to_handle_at needs the capacity in handle_bytes; with AT_EMPTY_PATH and "" it describes
    // fd itself.
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    if (::name_to_handle_at(fd, "", handle, &mount, AT_EMPTY_PATH) != 0)
        return false;
    // The file system id is looked up once per mount id; later folders on that mount skip fstatfs.
    auto fsid = m_fsidByMount.find(mount);
    if (fsid == m_fsidByMount.end()) {
        struct statfs fs;
        if (::fstatfs(fd, &fs) != 0)
            return false;
        quint64 id;
        static_assert(sizeof id == sizeof fs.f_fsid);
        std::memcpy(&id, &fs.f_fsid, sizeof id);
        fsid = m_fsidByMount.emplace(mount, id).first;
    }
    __kernel_fsid_t kernelFsid;
    std::memcpy(&kernelFsid, &fsid->second, sizeof kernelFsid);
    key = keyOf(kernelFsid, *handle);
    return true;
}

FolderMarks::Outcome FolderMarks::mark(uint32_t folder, const QByteArray& path,
                                       const IndexStore& store) {
    // open() was not called or failed.
    if (m_fd < 0)
        return Outcome::Refused;
    // The handle and the mark are taken through one descriptor, so both name one folder
    // even if the path changes meanwhile.
    const int dir = openFolder(path);
    if (dir < 0)
        return Outcome::Refused;
    Outcome outcome = Outcome::Refused;
    quint64 key = 0;
    if (handleKey(dir, key)) {
        // FAN_MARK_ONLYDIR makes the mark fail on anything that is not a folder.
        if (fanotify_mark(m_fd, FAN_MARK_ADD | FAN_MARK_ONLYDIR, kMarkMask, dir, nullptr) == 0) {
            // A second path to the same folder (a bind mount) shares the mark; keep the
            // first, unless it left the index (the folder moved).
            const auto current = m_folderByHandle.constFind(key);
            if (current == m_folderByHandle.cend() || (store.flags(*current) & IndexStore::Deleted))
                m_folderByHandle.insert(key, folder);
            outcome = Outcome::Marked;
        } else if (errno == ENOSPC) {
            outcome = Outcome::Full;
        }
    }
    ::close(dir);
    return outcome;
}

void FolderMarks::dropRemoved(const IndexStore& store) {
    for (auto it = m_folderByHandle.begin(); it != m_folderByHandle.end();) {
        if (!(store.flags(it.value()) & IndexStore::Deleted)) {
            ++it;
            continue;
        }
        // Left the index but maybe not the disk: the mark would go on costing budget.
        const int dir = openFolder(store.path(it.value()));
        quint64 key = 0;
        if (dir >= 0 && handleKey(dir, key) && key == it.key())
            fanotify_mark(m_fd, FAN_MARK_REMOVE | FAN_MARK_ONLYDIR, kMarkMask, dir, nullptr);
        if (dir >= 0)
            ::close(dir);
        it = m_folderByHandle.erase(it);
    }
}

void FolderMarks::renumber(const std::vector<uint32_t>& map) {
    for (auto it = m_folderByHandle.begin(); it != m_folderByHandle.end();) {
        // Ids past the end of the map, or mapped to kNone, lose their entry.
        const uint32_t folder = it.value() < map.size() ? map[it.value()] : IndexStore::kNone;
        if (folder == IndexStore::kNone) {
            it = m_folderByHandle.erase(it);
        } else {
            it.value() = folder;
            ++it;
        }
    }
}

bool FolderMarks::read(const std::function<void(const Event&)>& handle) {
    alignas(fanotify_event_metadata) char buffer[64 * 1024];
    bool complete = true;
    while (true) {
        // Reads until the nonblocking descriptor returns 0 or an error such as EAGAIN once the
        // queue is empty.
        ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
            // A metadata layout this code does not know stops reading at once and reports false.
            if (event->vers != FANOTIFY_METADATA_VERSION)
                return false;
            // With file id reporting the descriptor is normally absent; any real one is closed so
            // that it does not leak.
            if (event->fd >= 0)
                ::close(event->fd);
            // An overflow means events were lost; the batch is reported incomplete, but the rest
            // is still handled.
            if (event->mask & FAN_Q_OVERFLOW) {
                complete = false;
                continue;
            }
            const char* record = reinterpret_cast<const char*>(event) + event->metadata_len;
            const char* end = reinterpret_cast<const char*>(event) + event->event_len;
            while (record + sizeof(fanotify_event_info_header) <= end) {
                const auto* header = reinterpret_cast<const fanotify_event_info_header*>(record);
                // A zero or overrunning length ends the walk; a zero length would otherwise loop
                // forever.
                if (header->len == 0 || record + header->len > end)
                    break;
                if (header->info_type == FAN_EVENT_INFO_TYPE_DFID_NAME) {
                    const auto* info = reinterpret_cast<const fanotify_event_info_fid*>(record);
                    const auto* fh = reinterpret_cast<const file_handle*>(info->handle);
                    const auto found = m_folderByHandle.constFind(keyOf(info->fsid, *fh));
                    if (found != m_folderByHandle.cend()) {
                        const char* name =
                            reinterpret_cast<const char*>(fh->f_handle) + fh->handle_bytes;
                        // "." names the marked folder itself rather than one of its entries.
                        const bool itself = std::strcmp(name, ".") == 0;
                        const Event change{*found, itself ? QByteArray() : QByteArray(name),
                                           itself && (event->mask & FAN_MOVE_SELF),
                                           itself && (event->mask & FAN_DELETE_SELF)};
                        // The mark of a folder that moved or was deleted no longer stands for that
                        // id, so its entry is dropped before the handler runs.
                        if (change.folderGone)
                            m_folderByHandle.erase(found);
                        handle(change);
                    }
                }
                record += header->len;
            }
        }
    }
    return complete;
}
