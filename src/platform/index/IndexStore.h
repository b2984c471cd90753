#pragma once

#include "platform/index/IndexStoreFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

// The in-memory index: one entry per indexed file or folder, kept in flat arrays so
// that a query scans a single buffer of folded names and touches nothing else until it
// ranks its hits. A parent always has a smaller id than its children; removed entries
// stay as tombstones until the next compaction. Each entry links to its first child and
// next sibling, so a folder's children and a subtree are found without passing over
// the whole index.
//
// Threading: the index thread is the only writer and takes `lock` exclusively while it
// changes the arrays (name tables included); queries take it shared. The record of
// unsaved chunks is the index thread's alone.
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
    // Costs what it removes.
    std::vector<uint32_t> remove(const std::vector<uint32_t>& ids);
    // Drops tombstones; returns the old-to-new id map (kNone for dropped entries).
    std::vector<uint32_t> compact();
    void clear();
    void shrink();

    uint32_t parent(uint32_t id) const { return m_parent[id]; }
    uint8_t flags(uint32_t id) const { return m_flags[id]; }
    void setFlags(uint32_t id, uint8_t flags);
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
    // The live child of `folder` with this raw name, or kNone. Index thread only, under
    // the exclusive lock: a large folder gets a name table on its first lookup.
    uint32_t child(uint32_t folder, std::string_view rawName);
    // Live entries without a parent.
    const std::vector<uint32_t>& roots() const { return m_roots; }
    // Walks the live children of `folder` (newest first).
    template <typename F> void forEachChild(uint32_t folder, F f) const {
        for (uint32_t c = m_firstChild[folder]; c != kNone; c = m_nextSibling[c])
            if (!(m_flags[c] & Deleted))
                f(c);
    }

    // The folded names, each preceded by a zero byte; offsets per entry.
    const std::string& nameBuffer() const { return m_folded; }
    const std::vector<uint32_t>& nameOffsets() const { return m_nameOff; }
    // Entry that owns the byte at `pos` in nameBuffer(), searching from `hint` upward.
    uint32_t entryAt(size_t pos, uint32_t hint) const;

    size_t memoryBytes() const;

    // Persistence in an SQLite database (IndexStoreFile): a save writes only the chunks
    // that changed since the last one. load() returns false (leaving the store empty) for
    // a missing, damaged or older-format file, and says in `damage` what damage it found.
    bool save(sqlite3* db, const QByteArray& rulesKey);
    bool load(sqlite3* db, QByteArray* rulesKey, QString* damage = nullptr);
    // Chunks changed since the last save.
    size_t unsavedChunks() const { return m_file.unsavedChunks(); }
    // For a new database file: the next save writes every chunk.
    void markAllUnsaved() { m_file.markAllUnsaved(count()); }
    // Grows with every change to what a save writes.
    uint64_t modifications() const { return m_file.modifications(); }

private:
    // Exchanges every array with `other`'s.
    void swapArrays(IndexStore& other);
    void link(uint32_t id);
    void rebuildLinks();
    // Appends an entry as the file holds it; false when it does not fit the ones before.
    bool addSaved(const SavedEntry& entry);
    // Open-addressing table of a large folder's children by raw name (kNone = empty);
    // removed children stay in it until it is rebuilt.
    struct NameTable {
        std::vector<uint32_t> cells;
        size_t used = 0;
    };
    static constexpr uint32_t kTableMinChildren = 64;
    void fillTable(uint32_t folder, NameTable& table, size_t cells) const;
    void insert(NameTable& table, uint32_t id) const;
    uint32_t lookup(const NameTable& table, std::string_view rawName) const;

    std::string m_folded = std::string(1, '\0');
    std::string m_raw;
    std::vector<uint32_t> m_nameOff, m_rawOff, m_parent, m_mtime;
    // Sizes of 4 GiB and more live in a side table.
    static constexpr uint32_t kBigSize = 0xffffffffu;
    std::vector<uint32_t> m_size;
    QHash<uint32_t, uint64_t> m_bigSizes;
    std::vector<uint8_t> m_flags;
    std::vector<uint32_t> m_firstChild, m_nextSibling;
    std::vector<uint32_t> m_roots;
    std::unordered_map<uint32_t, NameTable> m_nameTables;
    IndexStoreFile m_file;
    uint32_t m_deleted = 0;
    uint64_t m_generation = 0;
};
