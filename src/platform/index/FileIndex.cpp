#include "platform/index/FileIndex.h"

#include "platform/AppPaths.h"
#include "platform/ContentType.h"
#include "platform/index/Fold.h"
#include "platform/index/IndexStore.h"
#include "platform/index/IndexWorker.h"
#include "platform/index/IndexedItem.h"
#include "platform/index/QueryRun.h"
#include "platform/index/Substring.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

// Read-only connections for content queries, kept open between queries: a connection's
// page cache holds the trigram lists, and a fresh one reads them all again (several
// times slower). One query uses a connection at a time.
struct FileIndex::ReaderPool {
    QMutex lock;
    std::vector<std::pair<sqlite3*, ino_t>> idle;
    std::function<void(sqlite3*)> setup;

    ~ReaderPool() { closeIdle(); }

    // Caller holds `lock` (or is the last user).
    void closeIdle() {
        for (auto& reader : idle)
            sqlite3_close(reader.first);
        idle.clear();
    }

    static ino_t inodeOf(const QByteArray& path) {
        struct stat st;
        return ::stat(path.constData(), &st) == 0 ? st.st_ino : 0;
    }

    // A connection to the database file as it is now (a rebuilt file is a new file).
    std::pair<sqlite3*, ino_t> take(const QByteArray& path) {
        const ino_t inode = inodeOf(path);
        {
            QMutexLocker locker(&lock);
            while (!idle.empty()) {
                const auto reader = idle.back();
                idle.pop_back();
                if (reader.second == inode)
                    return reader;
                sqlite3_close(reader.first);
            }
        }
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return {nullptr, ino_t(0)};
        }
        sqlite3_busy_timeout(db, 2000);
        if (setup)
            setup(db);
        return {db, inode};
    }

    void give(const std::pair<sqlite3*, ino_t>& reader) {
        if (!reader.first)
            return;
        QMutexLocker locker(&lock);
        idle.push_back(reader);
    }
};

namespace {
// How long quitting waits for the index to be saved and queries to end.
constexpr int kCloseWaitMs = 2000;
} // namespace

FileIndex& FileIndex::shared() {
    static FileIndex* index = [] {
        auto* created = new FileIndex(AppPaths::cacheDir() + QStringLiteral("/index.sqlite"));
        // Lives for the whole program; its changes are saved when the program quits.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, created, &FileIndex::close);
        return created;
    }();
    return *index;
}

FileIndex::FileIndex(const QString& databasePath, QObject* parent)
    : QObject(parent), m_store(std::make_unique<IndexStore>()),
      m_typeCache(std::make_unique<TypeCache>()), m_databasePath(databasePath),
      m_readers(std::make_unique<ReaderPool>()) {
    // The index's arrays and their transient copies are large: keep such blocks in their
    // own mappings, so memory freed after a load or compaction goes back to the system
    // instead of fragmenting the heap (glibc would otherwise raise this threshold).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FileIndex"));
    m_worker = new IndexWorker(this, m_store.get(), databasePath);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::LowestPriority);
    QMetaObject::invokeMethod(m_worker, &IndexWorker::open, Qt::QueuedConnection);
    m_pool = new QThreadPool(this);
    m_pool->setMaxThreadCount(2);
}

FileIndex::~FileIndex() {
    close();
    if (m_abandoned) {
        // A worker or query still running may touch these: they outlive this object.
        (void)m_store.release();
        (void)m_typeCache.release();
        (void)m_readers.release();
        m_pool->setParent(nullptr);
    }
}

void FileIndex::close() {
    if (m_closed)
        return;
    m_closed = true;
    // Quitting waits for the save, but never without bound: a worker held up by the disk
    // is left to end with the process.
    const QDeadlineTimer deadline(kCloseWaitMs);
    auto last = std::make_shared<Status>();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, last] {
            worker->shutdown();
            *last = worker->status();
            QThread::currentThread()->quit(); // deletes the worker
        },
        Qt::QueuedConnection);
    const bool queriesDone = m_pool->waitForDone(int(deadline.remainingTime()));
    const bool workerDone = m_thread->wait(deadline);
    m_lastStatus = workerDone ? *last : m_worker->status();
    m_abandoned = !queriesDone || !workerDone;
    if (!workerDone)
        return;
    delete m_thread;
    m_thread = nullptr;
}

void FileIndex::setRules(const QList<IndexRule>& rules) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [this, rules] { m_worker->applyRules(rules); }, Qt::QueuedConnection);
}

FileIndex::Status FileIndex::status() const {
    return m_closed ? m_lastStatus : m_worker->status();
}

void FileIndex::simulateEventOverflow() {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(m_worker, &IndexWorker::simulateOverflow, Qt::QueuedConnection);
}

void FileIndex::readMountsFrom(const QString& path) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [this, path] { m_worker->readMountsFrom(path); }, Qt::QueuedConnection);
}

void FileIndex::readWatchesFrom(const QString& procRoot) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [this, procRoot] { m_worker->readWatchesFrom(procRoot); }, Qt::QueuedConnection);
}

void FileIndex::failContentInserts(int count) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [this, count] { m_worker->failContentInserts(count); }, Qt::QueuedConnection);
}

void FileIndex::setReaderSetup(std::function<void(sqlite3*)> setup) {
    QMutexLocker locker(&m_readers->lock);
    m_readers->setup = std::move(setup);
    m_readers->closeIdle();
}

void FileIndex::startQuery(const std::shared_ptr<QueryRun>& run) {
    m_pool->start([this, run] { runQuery(run); });
}

// --- query ---------------------------------------------------------------------------

namespace {
// Scanning a large index is split over a few threads; the machine is shared, so few.
const int kScanThreads = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));

struct Hit {
    uint64_t key; // smaller is better
    uint32_t id;
    bool operator<(const Hit& o) const { return key < o.key || (key == o.key && id < o.id); }
};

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

// Content types by the text after a name's first dot ("tar.gz", "JPG"), or by the whole
// name when it has none, shared by all queries: resolving a type through the MIME
// database costs more than a whole scan.
} // namespace

struct FileIndex::TypeCache {
    QMutex lock;
    QHash<QString, QPair<QString, QStringList>> byExtension;
};

namespace {
struct ItemFactory {
    FileIndex::TypeCache& cache;
    const QStringList folderTree = ContentType::folder().tree();

    MetadataItemPtr make(const QByteArray& rawName, const QByteArray& path, bool isFolder,
                         qint64 size) {
        const QString name = QFile::decodeName(rawName);
        if (isFolder) {
            // An application bundle is a package, not a folder, as the file listing says too.
            if (name.endsWith(QLatin1String(".app"))) {
                const ContentType bundle = ContentType::applicationBundle();
                return std::make_shared<IndexedItem>(name, QFile::decodeName(path), true, 0,
                                                     bundle.identifier(), bundle.tree());
            }
            return std::make_shared<IndexedItem>(name, QFile::decodeName(path), true, 0,
                                                 ContentType::folder().identifier(), folderTree);
        }
        const qsizetype dot = name.indexOf(u'.', 1);
        // A name without an extension ("README") is typed by the whole name: cached by
        // it, behind a "/" no extension can hold.
        const QString key = dot > 0 ? name.mid(dot + 1) : u'/' + name;
        QPair<QString, QStringList> type;
        {
            QMutexLocker locker(&cache.lock);
            const auto found = cache.byExtension.constFind(key);
            if (found != cache.byExtension.cend())
                return std::make_shared<IndexedItem>(name, QFile::decodeName(path), false, size,
                                                     found->first, found->second);
        }
        auto resolved = ContentType::forFileName(name);
        if (!resolved && dot > 0)
            resolved = ContentType::fromFilenameExtension(name.mid(name.lastIndexOf(u'.') + 1));
        if (resolved)
            type = {resolved->identifier(), resolved->tree()};
        {
            QMutexLocker locker(&cache.lock);
            if (cache.byExtension.size() > 4096)
                cache.byExtension.clear();
            cache.byExtension.insert(key, type);
        }
        return std::make_shared<IndexedItem>(name, QFile::decodeName(path), false, size, type.first,
                                             type.second);
    }
};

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
} // namespace

void FileIndex::runQuery(const std::shared_ptr<QueryRun>& runPtr) {
    QueryRun& run = *runPtr;
    auto finish = [&] {
        QMetaObject::invokeMethod(
            this,
            [runPtr] {
                if (!runPtr->cancelled)
                    runPtr->finish();
            },
            Qt::QueuedConnection);
    };
    const QByteArray needle = foldText(run.text);
    if (needle.isEmpty()) {
        finish();
        return;
    }
    ItemFactory factory{*m_typeCache};

    const bool everywhere = run.scopes.contains(kMetadataQueryLocalComputerScope);
    QList<QByteArray> scopePaths;
    for (const QString& scope : run.scopes)
        if (scope != kMetadataQueryLocalComputerScope && QDir::isAbsolutePath(scope))
            scopePaths.append(QFile::encodeName(QDir::cleanPath(scope)));
    auto inScopes = [&](const QByteArray& path) {
        if (everywhere)
            return true;
        for (const QByteArray& scope : scopePaths)
            if (scope == "/" || path == scope ||
                (path.startsWith(scope) && path[scope.size()] == '/'))
                return true;
        return false;
    };

    // Names: one pass over the folded-name buffer, then best first.
    std::vector<Hit> hits;
    std::unique_ptr<std::shared_lock<std::shared_mutex>> lock =
        std::make_unique<std::shared_lock<std::shared_mutex>>(m_store->lock);
    const IndexStore& store = *m_store;
    const uint64_t generation = store.generation();
    if (!needle.contains('\0')) {
        // Folders whose subtrees are searched: a scope folder itself is no hit, a root
        // that lies inside a scope is.
        std::vector<std::pair<uint32_t, bool>> scopeIds;
        if (!everywhere) {
            for (const QByteArray& scope : scopePaths) {
                const uint32_t id = store.find(scope);
                if (id != IndexStore::kNone)
                    scopeIds.push_back({id, false});
            }
            for (uint32_t root : store.roots()) {
                const QByteArray path = store.path(root);
                if (inScopes(path) && !scopePaths.contains(path))
                    scopeIds.push_back({root, true});
            }
        }
        if (everywhere || !scopeIds.empty()) {
            const std::string& buffer = store.nameBuffer();
            const size_t size = buffer.size();
            const int parts = size > (1u << 20) ? kScanThreads : 1;
            std::vector<std::vector<Hit>> partHits(static_cast<size_t>(parts));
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
            auto scan = [&](int part) {
                const char* base = buffer.data();
                const char* at = base + boundary(part);
                const char* end = base + boundary(part + 1);
                uint32_t hint = store.entryAt(size_t(at - base), 0);
                const size_t n = size_t(needle.size());
                std::vector<Hit>& out = partHits[size_t(part)];
                while (!run.cancelled && at < end) {
                    at = findSubstring(at, end, needle.constData(), n);
                    if (!at)
                        break;
                    const uint32_t id = store.entryAt(size_t(at - base), hint);
                    hint = id;
                    const char* nameStart = base + store.nameOffsets()[id];
                    const char* nameEnd = nameStart + std::strlen(nameStart);
                    if (!(store.flags(id) & IndexStore::Deleted)) {
                        bool inside = everywhere;
                        for (const auto& [scope, withSelf] : scopeIds)
                            if (!inside && (withSelf || id != scope) && store.isUnder(id, scope))
                                inside = true;
                        if (inside) {
                            const uint64_t cls =
                                uint64_t(matchClass(nameStart, nameEnd, at, needle));
                            const uint64_t length =
                                std::min<uint64_t>(uint64_t(nameEnd - nameStart), 0xffff);
                            const uint64_t age = 0xffffffffull - store.mtime(id);
                            out.push_back({(cls << 48) | (length << 32) | age, id});
                        }
                    }
                    at = nameEnd + 1;
                }
            };
            std::vector<std::thread> helpers;
            for (int part = 1; part < parts; ++part)
                helpers.emplace_back(scan, part);
            scan(0);
            for (auto& helper : helpers)
                helper.join();
            hits = std::move(partHits[0]);
            for (int part = 1; part < parts; ++part)
                hits.insert(hits.end(), partHits[size_t(part)].begin(),
                            partHits[size_t(part)].end());
        }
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
        QList<MetadataItemPtr> items;
        items.reserve(last - first);
        for (auto it = first; it != last; ++it) {
            const auto raw = store.rawName(it->id);
            const bool folder = store.flags(it->id) & IndexStore::Dir;
            items.append(factory.make(QByteArray(raw.data(), qsizetype(raw.size())),
                                      store.path(it->id), folder, qint64(store.size(it->id))));
        }
        delivered = size_t(last - hits.begin());
        if (run.cancelled)
            return;
        post(this, run, std::move(items));
        // Sort the rest while the main thread takes the first batch.
        if (delivered < hits.size() && !sortedRest) {
            std::sort(hits.begin() + qsizetype(delivered), hits.end());
            sortedRest = true;
        }
        // Let the index thread write meanwhile.
        lock.reset();
        if (!waitConsumed(run, m_closed))
            return;
        lock = std::make_unique<std::shared_lock<std::shared_mutex>>(m_store->lock);
        // Ids stay valid between batches unless the index was compacted meanwhile.
        if (store.generation() != generation)
            break;
    }
    lock.reset();

    // Content: files whose folded text holds the text, other than those found by name.
    if (run.matchContent && !run.cancelled) {
        const auto reader = m_readers->take(QFile::encodeName(m_databasePath));
        if (sqlite3* db = reader.first) {
            sqlite3_stmt* st = nullptr;
            QByteArray pattern;
            const char* sql;
            if (needle.size() >= 3) {
                pattern = '"' + QByteArray(needle).replace('"', "\"\"") + '"';
                sql = "SELECT d.path, d.size FROM content JOIN docs d ON d.id = content.rowid "
                      "WHERE content MATCH ?1";
            } else {
                for (char c : needle) {
                    if (c == '%' || c == '_' || c == '\\')
                        pattern += '\\';
                    pattern += c;
                }
                pattern = '%' + pattern + '%';
                sql = "SELECT d.path, d.size FROM content JOIN docs d ON d.id = content.rowid "
                      "WHERE body LIKE ?1 ESCAPE '\\'";
            }
            // A scan that finds nothing for long (a short text reads every row) still
            // stops within a few milliseconds of being stopped.
            struct Stop {
                const QueryRun& run;
                const std::atomic<bool>& closing;
            } stop{run, m_closed};
            sqlite3_progress_handler(
                db, 8,
                [](void* context) {
                    const auto* stop = static_cast<const Stop*>(context);
                    return int(stop->run.cancelled || stop->closing);
                },
                &stop);
            int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
                QList<MetadataItemPtr> items;
                while (!run.cancelled && (rc = sqlite3_step(st)) == SQLITE_ROW) {
                    const QByteArray path(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                          sqlite3_column_bytes(st, 0));
                    if (!inScopes(path))
                        continue;
                    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
                    if (foldName(std::string_view(name.constData(), size_t(name.size())))
                            .contains(needle))
                        continue; // already a name hit
                    items.append(factory.make(name, path, false, sqlite3_column_int64(st, 1)));
                    if (items.size() >= run.batchSize) {
                        if (!postAndWait(this, run, std::exchange(items, {}), m_closed))
                            break;
                    }
                }
                if (!items.isEmpty())
                    postAndWait(this, run, std::move(items), m_closed);
            }
            sqlite3_finalize(st);
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
            // Anything but a stop or an end is damage: the content index is rebuilt.
            const int primary = rc & 0xff;
            if (primary != SQLITE_OK && primary != SQLITE_ROW && primary != SQLITE_DONE &&
                primary != SQLITE_INTERRUPT && primary != SQLITE_BUSY && primary != SQLITE_NOMEM &&
                !m_closed) {
                const quint64 inode = reader.second;
                QMetaObject::invokeMethod(
                    m_worker, [worker = m_worker, inode] { worker->contentDamaged(inode); },
                    Qt::QueuedConnection);
            }
        }
        m_readers->give(reader);
    }
    finish();
}
