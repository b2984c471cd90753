#include "platform/index/IndexStore.h"

#include "platform/index/Fold.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

uint32_t IndexStore::append(const NewEntry& e) {
    const uint32_t id = count();
    std::string_view raw(e.raw.constData(), size_t(e.raw.size()));
    if (e.parent == kNone) { // a root keeps its full path; it is found by its last name
        const auto slash = raw.find_last_of('/');
        if (slash != std::string_view::npos && raw.size() > 1)
            raw = raw.substr(slash + 1);
    }
    bool same = false;
    const QByteArray folded = foldName(raw, &same);
    m_nameOff.push_back(uint32_t(m_folded.size()));
    m_folded.append(folded.constData(), size_t(folded.size()));
    m_folded.push_back('\0');
    if (same && e.parent != kNone) {
        m_rawOff.push_back(kNone);
    } else {
        m_rawOff.push_back(uint32_t(m_raw.size()));
        m_raw.append(e.raw.constData(), size_t(e.raw.size()));
        m_raw.push_back('\0');
    }
    m_parent.push_back(e.parent);
    m_mtime.push_back(e.mtime);
    m_size.push_back(0);
    m_flags.push_back(e.flags);
    setStat(id, e.mtime, e.size);
    return id;
}

void IndexStore::setStat(uint32_t id, uint32_t mtime, uint64_t size) {
    m_mtime[id] = mtime;
    if (size >= kBigSize) {
        m_size[id] = kBigSize;
        m_bigSizes.insert(id, size);
    } else {
        if (m_size[id] == kBigSize)
            m_bigSizes.remove(id);
        m_size[id] = uint32_t(size);
    }
}

std::vector<uint32_t> IndexStore::remove(const std::vector<uint32_t>& ids) {
    std::vector<uint32_t> folders;
    if (ids.empty())
        return folders;
    uint32_t first = kNone;
    std::vector<bool> gone(count(), false);
    for (uint32_t id : ids) {
        gone[id] = true;
        first = std::min(first, id);
    }
    for (uint32_t i = first; i < count(); ++i) {
        if (!gone[i] && m_parent[i] != kNone && gone[m_parent[i]])
            gone[i] = true;
        if (gone[i] && !(m_flags[i] & Deleted)) {
            m_flags[i] |= Deleted;
            ++m_deleted;
            if (m_flags[i] & Dir)
                folders.push_back(i);
        }
    }
    return folders;
}

std::vector<uint32_t> IndexStore::compact() {
    IndexStore next;
    std::vector<uint32_t> map(count(), kNone);
    const size_t live = liveCount();
    next.m_nameOff.reserve(live);
    next.m_rawOff.reserve(live);
    next.m_parent.reserve(live);
    next.m_mtime.reserve(live);
    next.m_size.reserve(live);
    next.m_flags.reserve(live);
    next.m_folded.reserve(m_folded.size());
    for (uint32_t i = 0; i < count(); ++i) {
        if (m_flags[i] & Deleted)
            continue;
        const uint32_t parent = m_parent[i] == kNone ? kNone : map[m_parent[i]];
        if (m_parent[i] != kNone && parent == kNone)
            continue;
        map[i] = next.count();
        const auto folded = foldedName(i);
        next.m_nameOff.push_back(uint32_t(next.m_folded.size()));
        next.m_folded.append(folded);
        next.m_folded.push_back('\0');
        if (m_rawOff[i] == kNone) {
            next.m_rawOff.push_back(kNone);
        } else {
            next.m_rawOff.push_back(uint32_t(next.m_raw.size()));
            next.m_raw.append(m_raw.data() + m_rawOff[i]);
            next.m_raw.push_back('\0');
        }
        next.m_parent.push_back(parent);
        next.m_mtime.push_back(m_mtime[i]);
        next.m_size.push_back(m_size[i]);
        if (m_size[i] == kBigSize)
            next.m_bigSizes.insert(map[i], m_bigSizes.value(i));
        next.m_flags.push_back(m_flags[i]);
    }
    swapArrays(next);
    m_deleted = 0;
    ++m_generation;
    shrink();
    return map;
}

void IndexStore::swapArrays(IndexStore& other) {
    m_folded.swap(other.m_folded);
    m_raw.swap(other.m_raw);
    m_nameOff.swap(other.m_nameOff);
    m_rawOff.swap(other.m_rawOff);
    m_parent.swap(other.m_parent);
    m_mtime.swap(other.m_mtime);
    m_size.swap(other.m_size);
    m_bigSizes.swap(other.m_bigSizes);
    m_flags.swap(other.m_flags);
}

void IndexStore::clear() {
    IndexStore empty;
    swapArrays(empty);
    m_deleted = 0;
    ++m_generation;
}

void IndexStore::shrink() {
    m_folded.shrink_to_fit();
    m_raw.shrink_to_fit();
    m_nameOff.shrink_to_fit();
    m_rawOff.shrink_to_fit();
    m_parent.shrink_to_fit();
    m_mtime.shrink_to_fit();
    m_size.shrink_to_fit();
    m_flags.shrink_to_fit();
}

std::string_view IndexStore::foldedName(uint32_t id) const {
    const uint32_t start = m_nameOff[id];
    const uint32_t end = id + 1 < count() ? m_nameOff[id + 1] - 1 : uint32_t(m_folded.size() - 1);
    return std::string_view(m_folded.data() + start, end - start);
}

std::string_view IndexStore::rawName(uint32_t id) const {
    if (m_rawOff[id] == kNone)
        return foldedName(id);
    std::string_view raw(m_raw.data() + m_rawOff[id]);
    if (m_parent[id] == kNone && raw.size() > 1)
        raw = raw.substr(raw.find_last_of('/') + 1);
    return raw;
}

QByteArray IndexStore::path(uint32_t id) const {
    uint32_t chain[256];
    int depth = 0;
    uint32_t at = id;
    while (m_parent[at] != kNone && depth < 256) {
        chain[depth++] = at;
        at = m_parent[at];
    }
    QByteArray out(m_raw.data() + m_rawOff[at]);
    if (out == "/")
        out.clear();
    while (depth > 0) {
        const auto name = rawName(chain[--depth]);
        out.append('/');
        out.append(name.data(), qsizetype(name.size()));
    }
    return out.isEmpty() ? QByteArray("/") : out;
}

bool IndexStore::isUnder(uint32_t id, uint32_t ancestor) const {
    while (id != kNone && id > ancestor)
        id = m_parent[id];
    return id == ancestor;
}

uint32_t IndexStore::find(const QByteArray& path) const {
    // Start from the root with the longest path that contains it, then descend.
    uint32_t best = kNone;
    qsizetype bestLength = -1;
    for (uint32_t root : roots()) {
        const QByteArray rootPath(m_raw.data() + m_rawOff[root]);
        const bool contains = rootPath == "/"
                                  ? path.startsWith('/')
                                  : (path == rootPath || path.startsWith(rootPath + '/'));
        if (contains && rootPath.size() > bestLength) {
            best = root;
            bestLength = rootPath.size();
        }
    }
    if (best == kNone)
        return kNone;
    const QByteArray rest = path.mid(bestLength == 1 ? 1 : bestLength);
    uint32_t at = best;
    for (const QByteArray& part : rest.split('/')) {
        if (part.isEmpty())
            continue;
        const std::string_view want(part.constData(), size_t(part.size()));
        uint32_t found = kNone;
        for (uint32_t i = at + 1; i < count(); ++i) {
            if (m_parent[i] == at && !(m_flags[i] & Deleted) && rawName(i) == want) {
                found = i;
                break;
            }
        }
        if (found == kNone)
            return kNone;
        at = found;
    }
    return at;
}

QHash<QByteArray, uint32_t> IndexStore::children(uint32_t folder) const {
    QHash<QByteArray, uint32_t> out;
    for (uint32_t i = folder + 1; i < count(); ++i) {
        if (m_parent[i] == folder && !(m_flags[i] & Deleted)) {
            const auto name = rawName(i);
            out.insert(QByteArray(name.data(), qsizetype(name.size())), i);
        }
    }
    return out;
}

std::vector<uint32_t> IndexStore::roots() const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count(); ++i)
        if (m_parent[i] == kNone && !(m_flags[i] & Deleted))
            out.push_back(i);
    return out;
}

uint32_t IndexStore::entryAt(size_t pos, uint32_t hint) const {
    if (count() == 0 || pos < m_nameOff[0])
        return 0;
    // Gallop forward from the hint, then binary search.
    uint32_t lo = hint, step = 1, hi = hint;
    while (hi < count() && m_nameOff[hi] <= pos) {
        lo = hi;
        hi += step;
        step *= 2;
    }
    hi = std::min(hi, count());
    const auto it = std::upper_bound(m_nameOff.begin() + lo, m_nameOff.begin() + hi, uint32_t(pos));
    return uint32_t(it - m_nameOff.begin()) - 1;
}

size_t IndexStore::memoryBytes() const {
    return m_folded.capacity() + m_raw.capacity() +
           4 * (m_nameOff.capacity() + m_rawOff.capacity() + m_parent.capacity() +
                m_mtime.capacity() + m_size.capacity()) +
           m_flags.capacity() + 32 * size_t(m_bigSizes.size());
}

// --- persistence -------------------------------------------------------------------

namespace {
template <typename T> QByteArray bytesOf(const std::vector<T>& v) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(v.data()),
                                   qsizetype(v.size() * sizeof(T)));
}
template <typename T> bool fill(std::vector<T>& v, const QByteArray& b) {
    if (b.size() % qsizetype(sizeof(T)))
        return false;
    v.resize(size_t(b.size()) / sizeof(T));
    if (!v.empty())
        std::memcpy(v.data(), b.constData(), size_t(b.size()));
    return true;
}
// A checksum that is the same in every process (Qt's hashes are seeded per process).
uint64_t checksumOf(const QByteArray& bytes, uint64_t hash) {
    const char* p = bytes.constData();
    size_t n = size_t(bytes.size());
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 0x100000001b3ull;
        hash ^= hash >> 29;
    }
    for (; n > 0; ++p, --n)
        hash = (hash ^ uint8_t(*p)) * 0x100000001b3ull;
    return hash ^ uint64_t(bytes.size());
}

const char* const kBlobs[] = {"folded", "raw",  "nameOff", "rawOff",  "parent",
                              "mtime",  "size", "flags",   "bigSizes"};
} // namespace

bool IndexStore::save(sqlite3* db, const QByteArray& rulesKey) const {
    std::vector<uint64_t> bigSizes;
    for (auto it = m_bigSizes.cbegin(); it != m_bigSizes.cend(); ++it) {
        bigSizes.push_back(it.key());
        bigSizes.push_back(it.value());
    }
    const QByteArray blobs[] = {
        QByteArray::fromRawData(m_folded.data(), qsizetype(m_folded.size())),
        QByteArray::fromRawData(m_raw.data(), qsizetype(m_raw.size())),
        bytesOf(m_nameOff),
        bytesOf(m_rawOff),
        bytesOf(m_parent),
        bytesOf(m_mtime),
        bytesOf(m_size),
        bytesOf(m_flags),
        bytesOf(bigSizes)};
    uint64_t checksum = checksumOf(rulesKey, 0xcbf29ce484222325ull);
    for (const QByteArray& b : blobs)
        checksum = checksumOf(b, checksum);
    const QByteArray header = QByteArray::number(kFormatVersion) + ' ' +
                              QByteArray::number(quint64(checksum)) + ' ' +
                              QByteArray::number(m_deleted);

    if (sqlite3_exec(db, "BEGIN; DELETE FROM store;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT INTO store(key, value) VALUES(?, ?)", -1, &st,
                                 nullptr) == SQLITE_OK;
    auto put = [&](const char* key, const QByteArray& value) {
        if (!ok)
            return;
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_blob64(st, 2, value.constData(), sqlite3_uint64(value.size()), SQLITE_STATIC);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    };
    put("header", header);
    put("rules", rulesKey);
    for (int i = 0; i < 9; ++i)
        put(kBlobs[i], blobs[i]);
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // A failed save leaves no transaction open behind it.
    if (!ok && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool IndexStore::load(sqlite3* db, QByteArray* rulesKey) {
    clear();
    QHash<QByteArray, QByteArray> values;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM store", -1, &st, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QByteArray key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        values.insert(key, QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                                      sqlite3_column_bytes(st, 1)));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return false;

    const QList<QByteArray> header = values.value("header").split(' ');
    if (header.size() != 3 || header[0].toInt() != kFormatVersion)
        return false;
    uint64_t checksum = checksumOf(values.value("rules"), 0xcbf29ce484222325ull);
    for (const char* key : kBlobs)
        checksum = checksumOf(values.value(key), checksum);
    if (header[1].toULongLong() != quint64(checksum))
        return false;

    const QByteArray folded = values.value("folded"), raw = values.value("raw");
    m_folded.assign(folded.constData(), size_t(folded.size()));
    m_raw.assign(raw.constData(), size_t(raw.size()));
    bool ok = fill(m_nameOff, values.value("nameOff")) && fill(m_rawOff, values.value("rawOff")) &&
              fill(m_parent, values.value("parent")) && fill(m_mtime, values.value("mtime")) &&
              fill(m_size, values.value("size")) && fill(m_flags, values.value("flags"));
    std::vector<uint64_t> bigSizes;
    ok = ok && fill(bigSizes, values.value("bigSizes")) && bigSizes.size() % 2 == 0;
    for (size_t i = 0; ok && i < bigSizes.size(); i += 2) {
        ok = bigSizes[i] < m_parent.size();
        if (ok)
            m_bigSizes.insert(uint32_t(bigSizes[i]), bigSizes[i + 1]);
    }
    // Never trust the arrays blindly: every offset and parent must be in range.
    const size_t n = m_parent.size();
    ok = ok && m_nameOff.size() == n && m_rawOff.size() == n && m_mtime.size() == n &&
         m_size.size() == n && m_flags.size() == n && !m_folded.empty() && m_folded[0] == '\0' &&
         (m_raw.empty() || m_raw.back() == '\0') && (n == 0 || m_folded.back() == '\0');
    uint32_t deleted = 0;
    for (size_t i = 0; ok && i < n; ++i) {
        ok = m_nameOff[i] < m_folded.size() && (i == 0 || m_nameOff[i] > m_nameOff[i - 1]) &&
             m_folded[m_nameOff[i] - 1] == '\0' &&
             (m_rawOff[i] == kNone ? m_parent[i] != kNone : m_rawOff[i] < m_raw.size()) &&
             (m_parent[i] == kNone || m_parent[i] < i);
        if (m_flags[i] & Deleted)
            ++deleted;
        m_flags[i] &= ~(Watched | Unwatched);
    }
    if (!ok || deleted != header[2].toUInt()) {
        clear();
        return false;
    }
    m_deleted = deleted;
    if (rulesKey)
        *rulesKey = values.value("rules");
    return true;
}
