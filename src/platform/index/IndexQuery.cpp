#include "platform/index/IndexQuery.h"

#include "platform/index/ContentReaders.h"
#include "platform/index/FileIndex.h"
#include "platform/index/Fold.h"
#include "platform/index/IndexStore.h"
#include "platform/index/QueryRun.h"
#include "platform/index/ResultItems.h"
#include "platform/index/Substring.h"
#include "platform/store/Sqlite.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {
// Scanning a large index is split over a few threads; the machine is shared, so few.
const int kScanThreads = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));

struct Hit {
    uint64_t key; // smaller is better
    uint32_t id;
    bool operator<(const Hit& o) const { return key < o.key || (key == o.key && id < o.id); }
};

using SharedLock = std::unique_ptr<std::shared_lock<std::shared_mutex>>;

// Where the text sits in the name: 0 at its start, 1 at a word start, 2 inside a word.
int matchClass(const char* name, const char* end, const char* at, const QByteArray& needle) {
    if (at == name)
        return 0;
    int best = 2;
    while (at) {
        if (isWordBoundary(static_cast<unsigned char>(at[-1])))
            return 1;
        at = static_cast<const char*>(
            memmem(at + 1, size_t(end - at - 1), needle.constData(), size_t(needle.size())));
    }
    return best;
}

// Better matches first, then shorter names, then newer entries.
uint64_t rank(const IndexStore& store, uint32_t id, const char* nameStart, const char* nameEnd,
              const char* at, const QByteArray& needle) {
    const uint64_t cls = uint64_t(matchClass(nameStart, nameEnd, at, needle));
    const uint64_t length = std::min<uint64_t>(uint64_t(nameEnd - nameStart), 0xffff);
    const uint64_t age = 0xffffffffull - store.mtime(id);
    return (cls << 48) | (length << 32) | age;
}

// Batches go through the index, which outlives every run, and the main thread decides
// whether the run still wants them: a query stopped or deleted meanwhile is never touched.
void post(FileIndex* index, QueryRun& run, QList<MetadataItemPtr> items) {
    QMetaObject::invokeMethod(
        index,
        [run = run.shared_from_this(), items = std::move(items)] {
            if (!run->cancelled)
                run->deliver(items);
        },
        Qt::QueuedConnection);
}

// Waits until the main thread took the last batch, so a broad query never floods it.
bool waitConsumed(QueryRun& run, const std::atomic<bool>& closing) {
    while (!run.cancelled && !run.consumed.tryAcquire(1, 50)) {
        if (closing)
            return false;
    }
    return !run.cancelled;
}

bool postAndWait(FileIndex* index, QueryRun& run, QList<MetadataItemPtr> items,
                 const std::atomic<bool>& closing) {
    if (run.cancelled)
        return false;
    post(index, run, std::move(items));
    return waitConsumed(run, closing);
}

// The statement that finds the text: the trigram index for three bytes and more, a
// scan of every text for shorter ones (a trigram index cannot answer them).
std::pair<const char*, QByteArray> contentStatement(const QByteArray& needle) {
    if (needle.size() >= 3)
        return {"SELECT d.path, d.size FROM content JOIN docs d ON d.id = content.rowid "
                "WHERE content MATCH ?1",
                '"' + QByteArray(needle).replace('"', "\"\"") + '"'};
    QByteArray pattern;
    for (char c : needle) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return {"SELECT d.path, d.size FROM content JOIN docs d ON d.id = content.rowid "
            "WHERE body LIKE ?1 ESCAPE '\\'",
            '%' + pattern + '%'};
}

// Anything but a stop or an end is damage: the content index is then rebuilt.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary != SQLITE_OK && primary != SQLITE_ROW && primary != SQLITE_DONE &&
           primary != SQLITE_INTERRUPT && primary != SQLITE_BUSY && primary != SQLITE_NOMEM;
}
} // namespace

// What a query searches: everything, or the subtrees of its scope folders.
struct IndexQuery::Scopes {
    bool everywhere = false;
    QList<QByteArray> paths;

    explicit Scopes(const QStringList& scopes) {
        everywhere = scopes.contains(kMetadataQueryLocalComputerScope);
        for (const QString& scope : scopes)
            if (scope != kMetadataQueryLocalComputerScope && QDir::isAbsolutePath(scope))
                paths.append(QFile::encodeName(QDir::cleanPath(scope)));
    }

    bool contain(const QByteArray& path) const {
        if (everywhere)
            return true;
        for (const QByteArray& scope : paths)
            if (scope == "/" || path == scope ||
                (path.startsWith(scope) && path[scope.size()] == '/'))
                return true;
        return false;
    }

    // The folders whose subtrees are searched, with whether the folder itself is a hit:
    // a scope folder is not, a root that lies inside a scope is. Caller holds the lock.
    std::vector<std::pair<uint32_t, bool>> folders(const IndexStore& store) const {
        std::vector<std::pair<uint32_t, bool>> out;
        for (const QByteArray& scope : paths) {
            const uint32_t id = store.find(scope);
            if (id != IndexStore::kNone)
                out.push_back({id, false});
        }
        for (uint32_t root : store.roots()) {
            const QByteArray path = store.path(root);
            if (contain(path) && !paths.contains(path))
                out.push_back({root, true});
        }
        return out;
    }
};

namespace {
using ScopeFolders = std::vector<std::pair<uint32_t, bool>>;

// One part of the folded-name buffer, [begin, end), both at name boundaries.
std::vector<Hit> scanPart(const IndexStore& store, const QByteArray& needle, bool everywhere,
                          const ScopeFolders& folders, const QueryRun& run, size_t begin,
                          size_t end) {
    std::vector<Hit> out;
    const char* base = store.nameBuffer().data();
    const char* at = base + begin;
    const char* stop = base + end;
    uint32_t hint = store.entryAt(begin, 0);
    const size_t n = size_t(needle.size());
    while (!run.cancelled && at < stop) {
        at = findSubstring(at, stop, needle.constData(), n);
        if (!at)
            break;
        const uint32_t id = store.entryAt(size_t(at - base), hint);
        hint = id;
        const char* nameStart = base + store.nameOffsets()[id];
        const char* nameEnd = nameStart + std::strlen(nameStart);
        if (!(store.flags(id) & IndexStore::Deleted)) {
            bool inside = everywhere;
            for (const auto& [scope, withSelf] : folders)
                if (!inside && (withSelf || id != scope) && store.isUnder(id, scope))
                    inside = true;
            if (inside)
                out.push_back({rank(store, id, nameStart, nameEnd, at, needle), id});
        }
        at = nameEnd + 1;
    }
    return out;
}

// Every live name holding the needle in the scopes, unordered. A large index is split
// into parts scanned on threads of their own. Caller holds the lock.
std::vector<Hit> scanNames(const IndexStore& store, const QByteArray& needle, bool everywhere,
                           const ScopeFolders& folders, const QueryRun& run) {
    const std::string& buffer = store.nameBuffer();
    const size_t size = buffer.size();
    const int parts = size > (1u << 20) ? kScanThreads : 1;
    // Each part starts and ends at a name boundary, so no match spans two names.
    auto boundary = [&](int part) {
        if (part == 0)
            return size_t(0);
        if (part == parts)
            return size;
        size_t at = size * size_t(part) / size_t(parts);
        while (at < size && buffer[at - 1] != '\0')
            ++at;
        return at;
    };
    std::vector<std::vector<Hit>> partHits(static_cast<size_t>(parts));
    auto scan = [&](int part) {
        partHits[size_t(part)] =
            scanPart(store, needle, everywhere, folders, run, boundary(part), boundary(part + 1));
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(scan, part);
    scan(0);
    for (auto& helper : helpers)
        helper.join();
    std::vector<Hit> hits = std::move(partHits[0]);
    for (int part = 1; part < parts; ++part)
        hits.insert(hits.end(), partHits[size_t(part)].begin(), partHits[size_t(part)].end());
    return hits;
}

QList<MetadataItemPtr> makeItems(const IndexStore& store, std::vector<Hit>::const_iterator first,
                                 std::vector<Hit>::const_iterator last, ResultItems& items) {
    QList<MetadataItemPtr> out;
    out.reserve(last - first);
    for (auto it = first; it != last; ++it) {
        const auto raw = store.rawName(it->id);
        const bool folder = store.flags(it->id) & IndexStore::Dir;
        out.append(items.make(QByteArray(raw.data(), qsizetype(raw.size())), store.path(it->id),
                              folder, qint64(store.size(it->id))));
    }
    return out;
}
} // namespace

void IndexQuery::run(const std::shared_ptr<QueryRun>& runPtr) const {
    QueryRun& run = *runPtr;
    const QByteArray needle = foldText(run.text);
    if (!needle.isEmpty()) {
        const Scopes scopes(run.scopes);
        ResultItems items(types);
        if (!searchNames(run, needle, scopes, items))
            return;
        if (run.matchContent && !run.cancelled)
            searchContent(run, needle, scopes, items);
    }
    QMetaObject::invokeMethod(
        index,
        [runPtr] {
            if (!runPtr->cancelled)
                runPtr->finish();
        },
        Qt::QueuedConnection);
}

bool IndexQuery::searchNames(QueryRun& run, const QByteArray& needle, const Scopes& scopes,
                             ResultItems& items) const {
    auto lock = std::make_unique<std::shared_lock<std::shared_mutex>>(store.lock);
    const uint64_t generation = store.generation();
    std::vector<Hit> hits;
    if (!needle.contains('\0')) {
        const ScopeFolders folders = scopes.everywhere ? ScopeFolders() : scopes.folders(store);
        if (scopes.everywhere || !folders.empty())
            hits = scanNames(store, needle, scopes.everywhere, folders, run);
    }
    size_t delivered = 0;
    const size_t batch = size_t(run.batchSize);
    bool sortedRest = false;
    while (delivered < hits.size() && !run.cancelled) {
        const auto first = hits.begin() + qsizetype(delivered);
        const auto last = hits.begin() + qsizetype(std::min(hits.size(), delivered + batch));
        if (!sortedRest) {
            // The first batch needs only a partial order; the rest is sorted once.
            if (delivered == 0 && hits.size() > batch) {
                std::nth_element(first, last, hits.end());
                std::sort(first, last);
            } else {
                std::sort(first, hits.end());
                sortedRest = true;
            }
        }
        QList<MetadataItemPtr> batchItems = makeItems(store, first, last, items);
        delivered = size_t(last - hits.begin());
        if (run.cancelled)
            return false;
        post(index, run, std::move(batchItems));
        // Sort the rest while the main thread takes the first batch.
        if (delivered < hits.size() && !sortedRest) {
            std::sort(hits.begin() + qsizetype(delivered), hits.end());
            sortedRest = true;
        }
        // Let the index thread write meanwhile.
        lock.reset();
        if (!waitConsumed(run, closing))
            return false;
        lock = std::make_unique<std::shared_lock<std::shared_mutex>>(store.lock);
        // Ids stay valid between batches unless the index was compacted meanwhile.
        if (store.generation() != generation)
            break;
    }
    return true;
}

// Files whose folded text holds the needle, other than those found by name.
void IndexQuery::searchContent(QueryRun& run, const QByteArray& needle, const Scopes& scopes,
                               ResultItems& items) const {
    const ContentReaders::Reader reader = readers.take(databasePath);
    if (sqlite3* db = reader.first) {
        // A scan that finds nothing for long (a short text reads every row) still
        // stops within a few milliseconds of being stopped.
        struct Stop {
            const QueryRun& run;
            const std::atomic<bool>& closing;
        } stop{run, closing};
        sqlite3_progress_handler(
            db, 8,
            [](void* context) {
                const auto* stop = static_cast<const Stop*>(context);
                return int(stop->run.cancelled || stop->closing);
            },
            &stop);
        const int rc = streamContent(run, db, needle, scopes, items);
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        if (isDamage(rc) && !closing)
            contentDamaged(quint64(reader.second));
    }
    readers.give(reader);
}

int IndexQuery::streamContent(QueryRun& run, sqlite3* db, const QByteArray& needle,
                              const Scopes& scopes, ResultItems& items) const {
    const auto [sql, pattern] = contentStatement(needle);
    Sqlite::Statement st(db, sql);
    if (!st.ok())
        return sqlite3_errcode(db);
    sqlite3_bind_text(st.get(), 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    QList<MetadataItemPtr> batch;
    int rc = SQLITE_OK;
    while (!run.cancelled && (rc = st.step()) == SQLITE_ROW) {
        const QByteArray path(static_cast<const char*>(sqlite3_column_blob(st.get(), 0)),
                              sqlite3_column_bytes(st.get(), 0));
        if (!scopes.contain(path))
            continue;
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (foldName(std::string_view(name.constData(), size_t(name.size()))).contains(needle))
            continue; // already a name hit
        batch.append(items.make(name, path, false, sqlite3_column_int64(st.get(), 1)));
        if (batch.size() >= run.batchSize) {
            if (!postAndWait(index, run, std::exchange(batch, {}), closing))
                break;
        }
    }
    if (!batch.isEmpty())
        postAndWait(index, run, std::move(batch), closing);
    return rc;
}
