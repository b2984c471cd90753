/*
 * Stores the index in two SQLite tables. In `chunks`, each row holds a fixed run of ids, packed
 * and closed by a checksum. In `store`, a header gives the format version, entry count and deleted
 * count, next to the rules key. markUnsaved() records which chunks changed; save() re-encodes only
 * those in one transaction, deletes rows past the end when the tail flag is set, and rewrites the
 * header. load() checks the header against the size of the chunks table, requires consecutive
 * chunk ids from 0, verifies every checksum and bound, and hands entries to the Sink in id order.
 */
#include "platform/index/IndexStoreFile.h"

#include "platform/store/Sqlite.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

void IndexStoreFile::markUnsaved(uint32_t id) {
    ++m_modifications;
    // Ids are grouped kChunkEntries to a row. The vector grows on demand, and every call bumps the
    // modification count, even for a chunk already marked.
    const size_t chunk = id / kChunkEntries;
    if (chunk >= m_unsaved.size())
        m_unsaved.resize(chunk + 1, 0);
    m_unsaved[chunk] = 1;
}

void IndexStoreFile::markAllUnsaved(uint32_t entries) {
    m_unsaved.assign(chunkCount(entries), 1);
    // The tail flag makes the next save also delete rows past the new last chunk, which a shrunken
    // store would otherwise leave behind.
    m_unsavedTail = true;
    ++m_modifications;
}

void IndexStoreFile::markCleared() {
    // The modification count is left alone here. The next save writes whatever is marked after
    // this, rewrites the header and drops rows past the end.
    m_unsaved.clear();
    m_unsavedTail = true;
}

size_t IndexStoreFile::unsavedChunks() const {
    return size_t(std::count(m_unsaved.begin(), m_unsaved.end(), 1));
}

namespace {
// A raw length of this value means the entry has no separate raw name.
constexpr uint16_t kSameRaw = 0xffff;
// The fixed part of an entry in a chunk: parent, mtime, size, flags and two lengths.
constexpr uint64_t kEntryFixedBytes = 4 + 4 + 8 + 1 + 2 + 2;

// A checksum that is the same in every process (Qt's hashes are seeded per process).
uint64_t checksumOf(const char* p, size_t n, uint64_t hash) {
    // Mixes 8-byte words, read in machine byte order, with an xor, a multiply and a shift; the
    // remaining bytes go in one at a time, and the total length is folded in last.
    const size_t total = n;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 0x100000001b3ull;
        hash ^= hash >> 29;
    }
    for (; n > 0; ++p, --n)
        hash = (hash ^ uint8_t(*p)) * 0x100000001b3ull;
    return hash ^ uint64_t(total);
}

template <typename T> void put(QByteArray& out, T value) {
    // Appends the value's bytes in the machine's own width and byte order; Reader::take reads them
    // back the same way.
    out.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
}

// A bounds-checked cursor over a chunk body: each take fails rather than read past `end`, and
// string views point into the row's buffer without copying.
struct Reader {
    const char* at;
    const char* end;
    template <typename T> bool take(T* value) {
        if (size_t(end - at) < sizeof(T))
            return false;
        std::memcpy(value, at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    bool take(size_t n, std::string_view* bytes) {
        if (size_t(end - at) < n)
            return false;
        *bytes = std::string_view(at, n);
        at += n;
        return true;
    }
};
} // namespace

QByteArray IndexStoreFile::encodeChunk(const Source& source, uint32_t chunk) {
    QByteArray out;
    // The final chunk is short when the entry count is not a multiple of kChunkEntries.
    const uint32_t first = chunk * kChunkEntries;
    const uint32_t last = std::min(source.entries, first + kChunkEntries);
    out.reserve(qsizetype(last - first) * 48);
    for (uint32_t id = first; id < last; ++id) {
        const SavedEntry entry = source.entry(id);
        put(out, entry.parent);
        put(out, entry.mtime);
        put(out, entry.size);
        put(out, entry.flags);
        put(out, uint16_t(entry.folded.size()));
        put(out, entry.raw ? uint16_t(entry.raw->size()) : kSameRaw);
        out.append(entry.folded.data(), qsizetype(entry.folded.size()));
        if (entry.raw)
            out.append(entry.raw->data(), qsizetype(entry.raw->size()));
    }
    // The checksum covers the whole body and is seeded with the chunk number, so a valid chunk
    // stored under another id fails its check.
    put(out, checksumOf(out.constData(), size_t(out.size()), 0xcbf29ce484222325ull ^ chunk));
    return out;
}

bool IndexStoreFile::save(sqlite3* db, const QByteArray& rulesKey, const Source& source) {
    const uint32_t chunks = chunkCount(source.entries);
    // Fits the mark vector to the current chunk count, dropping marks past the end after the store
    // shrank.
    m_unsaved.resize(chunks, 0);
    // A failed save leaves no transaction open behind it; the chunks stay unsaved.
    Sqlite::Transaction transaction(db);
    if (!transaction.began())
        return false;
    bool ok = true;
    {
        Sqlite::Statement write(db, "INSERT OR REPLACE INTO chunks(id, value) VALUES(?, ?)");
        ok = write.ok();
        // Only marked chunks are encoded, and the loop stops at the first failed write.
        for (uint32_t chunk = 0; ok && chunk < chunks; ++chunk) {
            if (!m_unsaved[chunk])
                continue;
            const QByteArray bytes = encodeChunk(source, chunk);
            sqlite3_bind_int64(write.get(), 1, chunk);
            // SQLITE_STATIC is enough, because `bytes` lives until after step() and reset().
            sqlite3_bind_blob64(write.get(), 2, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_STATIC);
            ok = write.step() == SQLITE_DONE;
            write.reset();
        }
        if (ok && m_unsavedTail) {
            Sqlite::Statement drop(db, "DELETE FROM chunks WHERE id >= ?");
            ok = drop.ok();
            if (ok) {
                sqlite3_bind_int64(drop.get(), 1, chunks);
                ok = drop.step() == SQLITE_DONE;
            }
        }
        Sqlite::Statement header(db, "INSERT OR REPLACE INTO store(key, value) VALUES(?, ?)");
        ok = ok && header.ok();
        // Text of the form "version entries deleted", parsed back by load().
        const QByteArray head = QByteArray::number(kFormatVersion) + ' ' +
                                QByteArray::number(source.entries) + ' ' +
                                QByteArray::number(source.deleted);
        for (const auto& [key, value] :
             {std::pair<const char*, const QByteArray*>{"header", &head}, {"rules", &rulesKey}}) {
            if (!ok)
                break;
            sqlite3_bind_text(header.get(), 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_blob64(header.get(), 2, value->constData(), sqlite3_uint64(value->size()),
                                SQLITE_STATIC);
            ok = header.step() == SQLITE_DONE;
            header.reset();
        }
    }
    // Marks are cleared only after the commit, so after a failed save every chunk stays unsaved
    // for the next attempt.
    if (!ok || !transaction.commit())
        return false;
    std::fill(m_unsaved.begin(), m_unsaved.end(), 0);
    m_unsavedTail = false;
    return true;
}

namespace {
// The store table's header and rules key; false when it cannot be read.
bool readStoreKeys(sqlite3* db, QByteArray* head, QByteArray* rules) {
    Sqlite::Statement read(db, "SELECT key, value FROM store");
    if (!read.ok())
        return false;
    while (read.step() == SQLITE_ROW) {
        const QByteArray key(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0)));
        const QByteArray value(static_cast<const char*>(sqlite3_column_blob(read.get(), 1)),
                               sqlite3_column_bytes(read.get(), 1));
        // Other keys are ignored, and a missing key leaves its output empty.
        if (key == "header")
            *head = value;
        else if (key == "rules")
            *rules = value;
    }
    return true;
}

// The header is only a claim: a count its chunks cannot hold is damage, and must not
// reserve memory for it.
bool chunksCanHold(sqlite3* db, uint32_t expected) {
    Sqlite::Statement chunks(db, "SELECT count(*), coalesce(sum(length(value)), 0) FROM chunks");
    if (!chunks.ok() || chunks.step() != SQLITE_ROW)
        return false;
    const auto rows = uint64_t(sqlite3_column_int64(chunks.get(), 0));
    const auto bytes = uint64_t(sqlite3_column_int64(chunks.get(), 1));
    // Two bounds apply: a row holds at most kChunkEntries entries, and each entry needs at least
    // kEntryFixedBytes (21) bytes. A header claiming 1,000 entries therefore needs at least 21,000
    // bytes of chunk values. Both products are computed in 64 bits.
    return expected <= rows * IndexStoreFile::kChunkEntries && expected * kEntryFixedBytes <= bytes;
}
} // namespace

bool IndexStoreFile::decodeChunk(const Sink& sink, int64_t chunk, const char* bytes, size_t size,
                                 uint32_t expected, uint32_t* added) {
    uint64_t sum = 0;
    // The last 8 bytes are the checksum. The comma expression copies them, then compares them
    // against the body hashed with this chunk's seed; a row under 8 bytes fails at once.
    if (size < 8 || (std::memcpy(&sum, bytes + size - 8, 8),
                     sum != checksumOf(bytes, size - 8, 0xcbf29ce484222325ull ^ uint64_t(chunk))))
        return false;
    Reader in{bytes, bytes + size - 8};
    uint32_t entries = 0;
    while (in.at < in.end) {
        SavedEntry entry;
        uint16_t foldedLength, rawLength;
        std::string_view raw;
        // Fields are taken in encodeChunk()'s order. Names may hold no zero byte, because the
        // store keeps them zero-terminated in shared buffers, and more than kChunkEntries entries
        // in one row is damage.
        const bool ok = in.take(&entry.parent) && in.take(&entry.mtime) && in.take(&entry.size) &&
                        in.take(&entry.flags) && in.take(&foldedLength) && in.take(&rawLength) &&
                        in.take(foldedLength, &entry.folded) &&
                        (rawLength == kSameRaw || in.take(rawLength, &raw)) &&
                        entry.folded.find('\0') == std::string_view::npos &&
                        raw.find('\0') == std::string_view::npos && ++entries <= kChunkEntries;
        if (!ok)
            return false;
        if (rawLength != kSameRaw)
            entry.raw = raw;
        // The sink may refuse an entry, as addSaved() does for a parent it has not yet seen.
        if (!sink.add(entry))
            return false;
        // A short chunk is accepted only when this running total reaches the header's count, which
        // makes it the last.
        ++*added;
    }
    // Only the last chunk may hold fewer entries.
    return entries == kChunkEntries || *added == expected;
}

bool IndexStoreFile::load(sqlite3* db, const Sink& sink, QByteArray* rulesKey, QString* damage) {
    // Stores the reason in `damage` when a place for it was given, and always yields false.
    const auto damaged = [&](const QString& what) {
        if (damage)
            *damage = what;
        return false;
    };
    QByteArray head, rules;
    if (!readStoreKeys(db, &head, &rules))
        return damaged(QStringLiteral("its header cannot be read"));
    if (head.isEmpty())
        return false; // made, never saved
    const QList<QByteArray> header = head.split(' ');
    bool versionOk = false, ok = false, deletedOk = false;
    // split() always returns at least one part, so header[0] exists; value() gives empty parts for
    // missing fields.
    const int version = header[0].toInt(&versionOk);
    if (versionOk && version != kFormatVersion)
        return false; // another version's file: no damage
    const uint32_t expected = header.value(1).toUInt(&ok);
    const uint32_t expectedDeleted = header.value(2).toUInt(&deletedOk);
    if (header.size() != 3 || !versionOk || !ok || !deletedOk)
        return damaged(QStringLiteral("its header is unreadable"));
    if (!chunksCanHold(db, expected))
        return damaged(QStringLiteral("its header counts %1 entries, more than its chunks hold")
                           .arg(expected));
    sink.reserve(expected);

    // Never trust the file: every chunk's checksum, every length and parent is checked.
    uint32_t added = 0;
    {
        Sqlite::Statement read(db, "SELECT id, value FROM chunks ORDER BY id");
        if (!read.ok())
            return damaged(QStringLiteral("its chunks cannot be read"));
        int64_t next = 0;
        int rc;
        while ((rc = read.step()) == SQLITE_ROW) {
            const int64_t chunk = sqlite3_column_int64(read.get(), 0);
            // Rows arrive in id order, so a gap shows as an id above `next`: rows 0, 1 and 3
            // report chunk 2 missing.
            if (chunk != next)
                return damaged(QStringLiteral("chunk %1 is missing").arg(next));
            ++next;
            if (!decodeChunk(sink, chunk,
                             static_cast<const char*>(sqlite3_column_blob(read.get(), 1)),
                             size_t(sqlite3_column_bytes(read.get(), 1)), expected, &added))
                return damaged(QStringLiteral("chunk %1 fails its check").arg(chunk));
        }
        // A step ending in anything but SQLITE_DONE is a read error, not the end of the rows.
        if (rc != SQLITE_DONE)
            return damaged(QStringLiteral("its chunks cannot be read"));
    }
    // This also catches chunks missing at the end, which the gap check cannot see.
    if (added != expected)
        return damaged(QStringLiteral("it holds %1 entries where its header counts %2")
                           .arg(added)
                           .arg(expected));
    if (const uint32_t deleted = sink.deleted(); deleted != expectedDeleted)
        return damaged(QStringLiteral("it holds %1 deleted entries where its header counts %2")
                           .arg(deleted)
                           .arg(expectedDeleted));
    // The store now matches the file, so no chunk is unsaved, including chunks setStat() marked
    // while entries were added.
    m_unsaved.assign(chunkCount(added), 0);
    m_unsavedTail = false;
    if (rulesKey)
        *rulesKey = rules;
    return true;
}
