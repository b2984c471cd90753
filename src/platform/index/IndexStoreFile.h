#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3;

// One entry of the index as the file holds it.
struct SavedEntry {
    uint32_t parent;
    uint32_t mtime;
    uint64_t size;
    uint8_t flags;
    std::string_view folded;
    std::optional<std::string_view> raw; // none: the raw name is the folded one
};

// The saved form of the index (IndexStore) in an SQLite database, and the record (each
// store holds one) of which of its chunks changed since the last save, so that a save
// writes only those.
//
// Format 4. Table `store`: "header" = "<version> <entries> <removed entries>", "rules" =
// the rules key. Table `chunks`: one row per kChunkEntries entries (row id = chunk
// number), each entry as parent u32, mtime u32, size u64, flags u8, folded length u16,
// raw length u16 (kSameRaw: the raw name is the folded one), the folded bytes, the raw
// bytes; then a u64 checksum of the chunk number and those bytes. Little-endian, as the
// file never leaves the machine that wrote it.
//
// Threading: the store's writer (the index thread) owns the record.
class IndexStoreFile {
public:
    // 3: full case folding; 4: saved in chunks.
    static constexpr int kFormatVersion = 4;
    // Small enough that a hundred scattered changes rewrite well under a megabyte
    // (a chunk is about 1.3 KB, a third of a database page).
    static constexpr uint32_t kChunkEntries = 32;

    // The entry `id` changed what a save writes.
    void markUnsaved(uint32_t id);
    // Every chunk of `entries` entries is to be written, and those past the end dropped.
    void markAllUnsaved(uint32_t entries);
    // The store was emptied: the next save drops every chunk it does not write.
    void markCleared();
    size_t unsavedChunks() const;
    // Grows with every change to what a save writes.
    uint64_t modifications() const { return m_modifications; }

    // The index as a save reads it: its counts and each entry by id.
    struct Source {
        uint32_t entries;
        uint32_t deleted;
        std::function<SavedEntry(uint32_t id)> entry;
    };
    // Writes the unsaved chunks and the header in one transaction; on failure the chunks
    // stay unsaved.
    bool save(sqlite3* db, const QByteArray& rulesKey, const Source& source);

    // The index as a load fills it: `reserve` once with the header's count, then `add`
    // for each entry in id order, which refuses (false) an entry that does not fit the
    // ones before it; `deleted` counts the removed entries added.
    struct Sink {
        std::function<void(uint32_t entries)> reserve;
        std::function<bool(const SavedEntry& entry)> add;
        std::function<uint32_t()> deleted;
    };
    // Reads the saved entries into `sink`, checking every chunk and every claim of the
    // header; false for a missing, damaged or older-format file, with what damage it
    // found in `damage`. After a load every chunk counts as saved.
    bool load(sqlite3* db, const Sink& sink, QByteArray* rulesKey, QString* damage);

private:
    static uint32_t chunkCount(uint32_t entries) {
        return (entries + kChunkEntries - 1) / kChunkEntries;
    }
    static QByteArray encodeChunk(const Source& source, uint32_t chunk);
    // Adds one saved chunk's entries, checking each; false at the first sign of damage.
    static bool decodeChunk(const Sink& sink, int64_t chunk, const char* bytes, size_t size,
                            uint32_t expected, uint32_t* added);

    std::vector<uint8_t> m_unsaved; // per chunk
    bool m_unsavedTail = false;     // chunks past the end are to be dropped
    uint64_t m_modifications = 0;
};
