#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// The in-memory index: one entry per indexed file or folder, kept in flat arrays so
// that a query scans a single buffer of folded names and touches nothing else until it
// ranks its hits. A parent always has a smaller id than its children; removed entries
// stay as tombstones until the next compaction.
//
// Threading: the index thread is the only writer and takes `lock` exclusively while it
// changes the arrays; queries take it shared.
class IndexStore {
public:
    static constexpr uint32_t kNone = 0xffffffffu;
    enum Flag : uint8_t {
        Dir = 1,
        Listed = 2, // the folder's children have been read
        Deleted = 4,
        ContentDone = 8, // the file's text has been indexed (or was found not to be text)
        Symlink = 16,
        Watched = 32,   // not persisted
        Unwatched = 64, // over the watch budget; not persisted
    };

    struct NewEntry {
        uint32_t parent;
        QByteArray raw; // the name as on disk (a root's: its full path)
        uint32_t mtime;
        uint64_t size;
        uint8_t flags;
    };

    mutable std::shared_mutex lock;

    uint32_t count() const { return uint32_t(m_parent.size()); }
    uint32_t liveCount() const { return count() - m_deleted; }
    uint32_t deletedCount() const { return m_deleted; }
    // Changes whenever ids are renumbered (compaction, clearing, loading).
    uint64_t generation() const { return m_generation; }

    uint32_t append(const NewEntry& entry);
    // Marks the entries and everything under them removed; returns the removed folders.
    std::vector<uint32_t> remove(const std::vector<uint32_t>& ids);
    // Drops tombstones; returns the old-to-new id map (kNone for dropped entries).
    std::vector<uint32_t> compact();
    void clear();
    void shrink();

    uint32_t parent(uint32_t id) const { return m_parent[id]; }
    uint8_t flags(uint32_t id) const { return m_flags[id]; }
    void setFlags(uint32_t id, uint8_t flags) { m_flags[id] = flags; }
    uint32_t mtime(uint32_t id) const { return m_mtime[id]; }
    uint64_t size(uint32_t id) const {
        return m_size[id] == kBigSize ? m_bigSizes.value(id, kBigSize) : m_size[id];
    }
    void setStat(uint32_t id, uint32_t mtime, uint64_t size);
    bool isRoot(uint32_t id) const { return m_parent[id] == kNone; }

    std::string_view foldedName(uint32_t id) const;
    std::string_view rawName(uint32_t id) const;
    QByteArray path(uint32_t id) const;
    // True when `id` is `ancestor` or lies under it.
    bool isUnder(uint32_t id, uint32_t ancestor) const;
    // The live entry with this absolute path, or kNone.
    uint32_t find(const QByteArray& path) const;
    // Live children of `folder`, by raw name.
    QHash<QByteArray, uint32_t> children(uint32_t folder) const;
    std::vector<uint32_t> roots() const;

    // The folded names, each preceded by a zero byte; offsets per entry.
    const std::string& nameBuffer() const { return m_folded; }
    const std::vector<uint32_t>& nameOffsets() const { return m_nameOff; }
    // Entry that owns the byte at `pos` in nameBuffer(), searching from `hint` upward.
    uint32_t entryAt(size_t pos, uint32_t hint) const;

    size_t memoryBytes() const;

    // Persistence in an SQLite database; load() returns false (leaving the store
    // empty) for a missing, damaged or older-format file.
    bool save(sqlite3* db, const QByteArray& rulesKey) const;
    bool load(sqlite3* db, QByteArray* rulesKey);

    static constexpr int kFormatVersion = 3; // 3: full case folding

private:
    // Exchanges every array with `other`'s.
    void swapArrays(IndexStore& other);

    std::string m_folded = std::string(1, '\0');
    std::string m_raw;
    std::vector<uint32_t> m_nameOff, m_rawOff, m_parent, m_mtime;
    // Sizes of 4 GiB and more live in a side table.
    static constexpr uint32_t kBigSize = 0xffffffffu;
    std::vector<uint32_t> m_size;
    QHash<uint32_t, uint64_t> m_bigSizes;
    std::vector<uint8_t> m_flags;
    uint32_t m_deleted = 0;
    uint64_t m_generation = 0;
};
