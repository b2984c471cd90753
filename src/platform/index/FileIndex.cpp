#include "platform/index/FileIndex.h"

#include "platform/index/ContentReaders.h"
#include "platform/index/IndexQuery.h"
#include "platform/index/IndexStore.h"
#include "platform/index/IndexWorker.h"
#include "platform/index/ResultItems.h"
#include "platform/store/AppPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <malloc.h>

FileIndex& FileIndex::shared() {
    static FileIndex* index = [] {
        auto* created = new FileIndex(AppPaths::cacheDir() + QStringLiteral("/index.sqlite"));
        // Lives for the whole program; its changes are saved when the program quits, if
        // that fits in a third of the 300 ms a Quit may take.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, created,
                             [created] { created->close(std::chrono::milliseconds(100)); });
        return created;
    }();
    return *index;
}

FileIndex::FileIndex(const QString& databasePath, QObject* parent)
    : QObject(parent), m_store(std::make_unique<IndexStore>()),
      m_typeCache(std::make_unique<TypeCache>()), m_databasePath(databasePath),
      m_readers(std::make_unique<ContentReaders>()),
      m_statusBoard(std::make_shared<StatusBoard>()) {
    // The index's arrays and their transient copies are large: keep such blocks in their
    // own mappings, so memory freed after a load or compaction goes back to the system
    // instead of fragmenting the heap (glibc would otherwise raise this threshold).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FileIndex"));
    m_worker = new IndexWorker(this, m_store.get(), databasePath, m_statusBoard);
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

void FileIndex::close(std::chrono::milliseconds patience) {
    if (m_closed) {
        if (m_abandoned)
            waitForClose(patience);
        return;
    }
    m_closed = true;
    // Quitting waits for the save, but never without bound: a worker held up by the disk
    // is left to end with the process. Once the wait gives up, the worker may be freed
    // at any moment: nothing here touches it again.
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker] {
            worker->shutdown();
            QThread::currentThread()->quit(); // deletes the worker
        },
        Qt::QueuedConnection);
    m_worker = nullptr;
    waitForClose(patience);
}

void FileIndex::waitForClose(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    const bool queriesDone = m_pool->waitForDone(int(deadline.remainingTime()));
    const bool workerDone = !m_thread || m_thread->wait(deadline);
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
        m_worker, [worker = m_worker, rules] { worker->applyRules(rules); }, Qt::QueuedConnection);
}

FileIndex::Status FileIndex::status() const {
    QMutexLocker lock(&m_statusBoard->lock);
    return m_statusBoard->status;
}

void FileIndex::simulateEventOverflow() {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(m_worker, &IndexWorker::simulateOverflow, Qt::QueuedConnection);
}

void FileIndex::checkUnwatchedFolders() {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(m_worker, &IndexWorker::checkUnwatchedFolders, Qt::QueuedConnection);
}

void FileIndex::readMountsFrom(const QString& path) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, path] { worker->readMountsFrom(path); },
        Qt::QueuedConnection);
}

void FileIndex::readWatchesFrom(const QString& procRoot) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, procRoot] { worker->readWatchesFrom(procRoot); },
        Qt::QueuedConnection);
}

void FileIndex::failContentInserts(int count) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, count] { worker->failContentInserts(count); },
        Qt::QueuedConnection);
}

void FileIndex::setReaderSetup(std::function<void(sqlite3*)> setup) {
    m_readers->setSetup(std::move(setup));
}

void FileIndex::startQuery(const std::shared_ptr<QueryRun>& run) {
    m_pool->start([this, run] { runQuery(run); });
}

void FileIndex::runQuery(const std::shared_ptr<QueryRun>& run) {
    const IndexQuery query{this,
                           *m_store,
                           *m_typeCache,
                           *m_readers,
                           QFile::encodeName(m_databasePath),
                           m_closed,
                           [this](quint64 inode) {
                               QMetaObject::invokeMethod(
                                   this, [this, inode] { contentDamaged(inode); },
                                   Qt::QueuedConnection);
                           }};
    query.run(run);
}

// On the main thread, where the worker is known to live until close().
void FileIndex::contentDamaged(quint64 inode) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, inode] { worker->contentDamaged(inode); },
        Qt::QueuedConnection);
}
