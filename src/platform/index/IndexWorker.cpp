/*
 * Runs the index thread's work in slices of about 15 ms, each started by a zero-delay single-shot
 * timer. A slice applies queued live changes first, then crawl work. When nothing is left, a
 * finished crawl shrinks and maybe compacts the store, saves, tells the owner, and starts the
 * content pass. Otherwise a 30-second single-shot timer batches saves. open() must run first on
 * the index thread: it creates the timer, live changes, content pass and crawler that every other
 * method uses. Status is copied under a mutex to a board that other threads read.
 */
#include "platform/index/IndexWorker.h"

#include "platform/index/ContentPass.h"
#include "platform/index/IndexCrawler.h"
#include "platform/index/IndexDatabase.h"
#include "platform/index/IndexRules.h"
#include "platform/index/IndexStore.h"
#include "platform/index/LiveChanges.h"

#include <QElapsedTimer>
#include <QTimer>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The sliceLeft lambda checks this between units of work; once it runs out, work() returns and
// queued events, rule changes and a quit request are delivered before the next slice.
constexpr int kSliceMs = 15;
} // namespace

IndexWorker::IndexWorker(FileIndex* owner, IndexStore* store, QString databasePath,
                         std::shared_ptr<FileIndex::StatusBoard> statusBoard)
    : m_owner(owner), m_store(store),
      m_database(std::make_unique<IndexDatabase>(*store, std::move(databasePath))),
      m_statusBoard(std::move(statusBoard)) {}

IndexWorker::~IndexWorker() = default;

void IndexWorker::open() {
    // The whole index thread runs below normal priority: it must never slow the UI.
    setpriority(PRIO_PROCESS, int(gettid()), 10);

    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    // The timer is started only when it is not already running, so a stream of changes gives one
    // save 30 s after the first unsaved change, not after the last.
    m_saveTimer->setInterval(30000);
    connect(m_saveTimer, &QTimer::timeout, this, &IndexWorker::save);

    m_live = new LiveChanges(*m_store, this);
    connect(m_live, &LiveChanges::workWaiting, this, &IndexWorker::schedule);
    connect(m_live, &LiveChanges::overflowed, this, &IndexWorker::simulateOverflow);
    m_content = new ContentPass(
        *m_store, *m_database, [this] { return m_crawler->namesWaiting(); }, this);
    connect(m_content, &ContentPass::progressUnsaved, this, [this] { m_changedSinceSave = true; });
    // Only a pass that stored something schedules a checkpoint and a save.
    connect(m_content, &ContentPass::passFinished, this, [this](bool progressed) {
        if (!progressed)
            return;
        m_checkpointDue = true;
        if (!m_saveTimer->isActive())
            m_saveTimer->start();
    });
    connect(m_content, &ContentPass::statusChanged, this, &IndexWorker::publishStatus);
    connect(m_content, &ContentPass::allIndexed, this, [this] {
        QMetaObject::invokeMethod(m_owner, &FileIndex::contentIndexingFinished,
                                  Qt::QueuedConnection);
    });
    // The crawler gets the owner's closed flag so it can stop mid-slice when the program quits.
    m_crawler = new IndexCrawler(*m_store, *m_live, *m_content, m_owner->m_closed, this);
    connect(m_live, &LiveChanges::foldersStale, this,
            [this](const std::vector<uint32_t>& folders, bool recursive) {
                for (uint32_t folder : folders)
                    m_crawler->markDirty(folder, recursive);
            });
    connect(m_live, &LiveChanges::unwatchedCheckDue, m_crawler,
            &IndexCrawler::checkUnwatchedFolders);

    m_database->open();
    publishStatus();
}

// firstAfterLoad holds for the first rules after a successful load; if their key matches the one
// the file was saved with, the loaded entries stand and nothing is marked unsaved. Later calls
// return early when neither the key nor the roots changed, so a mount change with the same rules
// still re-plans.
void IndexWorker::applyRules(const QList<IndexRule>& rules) {
    const IndexRules plan = IndexRules::plan(rules, m_crawler->mounts());
    const bool firstAfterLoad = m_database->loaded() && !m_haveRules;
    const bool unchanged = firstAfterLoad && plan.key == m_database->loadedRulesKey();
    if (m_haveRules && plan.key == m_rulesKey && plan.roots == m_crawler->roots())
        return;
    m_rulesKey = plan.key;
    m_haveRules = true;
    // While this is set, work() holds back indexChanged; the owner hears crawlFinished once the
    // crawl ends.
    m_crawling = true;
    m_crawler->applyRules(plan, firstAfterLoad, unchanged);
    if (!unchanged)
        m_changedSinceSave = true;
    schedule();
    publishStatus();
}

void IndexWorker::schedule() {
    if (m_scheduled)
        return;
    // Cleared at the start of work(), so any number of schedule() calls between slices yield one
    // work() call.
    m_scheduled = true;
    QTimer::singleShot(0, this, &IndexWorker::work);
}

bool IndexWorker::closing() const {
    return m_owner->m_closed.load(std::memory_order_relaxed);
}

// One slice of whatever is waiting: named changes first (a user is waiting for them),
// then the crawl's folders.
void IndexWorker::work() {
    m_scheduled = false;
    if (closing())
        return;
    QElapsedTimer clock;
    clock.start();
    // Taken before the slice so that any store change during it can be detected by comparison.
    const uint64_t modifications = m_store->modifications();
    const auto sliceLeft = [&] { return clock.elapsed() < kSliceMs && !closing(); };
    applyQueuedChanges(sliceLeft);
    // Half-read folders are not entered; they are read again at the next start.
    if (!m_crawler->work(sliceLeft) || closing())
        return;
    const bool changed = m_store->modifications() != modifications;
    if (changed && !m_crawling)
        QMetaObject::invokeMethod(m_owner, &FileIndex::indexChanged, Qt::QueuedConnection);
    if (changed)
        m_changedSinceSave = true;
    publishStatus();
    // Changes that arrive during the 50 ms settle window are not rescheduled here: the settle
    // timer's workWaiting calls schedule() when it ends. If changes are waiting but settling, this
    // slice neither reschedules nor finishes.
    const bool changesWaiting = m_live->hasChanges() && !m_live->settling();
    if (m_crawler->hasWork() || changesWaiting) {
        schedule();
        return;
    }
    if (!m_live->hasChanges())
        finishedWork();
}

void IndexWorker::applyQueuedChanges(const std::function<bool()>& sliceLeft) {
    // While settling, repeated events for one name are still merged by the change queue, so each
    // name is applied once after a burst.
    if (m_live->settling())
        return;
    while (m_live->hasChanges() && sliceLeft()) {
        const auto [folder, name] = m_live->takeChange();
        m_crawler->applyChange(folder, name);
    }
}

void IndexWorker::finishedWork() {
    // The pass is over: the next one may meet these folders again.
    m_crawler->endPass();
    if (m_crawling) {
        m_crawling = false;
        m_checkpointDue = true;
        {
            // The exclusive lock keeps publishStatus and other readers, which take the shared
            // lock, off the store while it shrinks.
            std::unique_lock lock(m_store->lock);
            m_store->shrink();
        }
        compactIfWorthIt();
        save();
        publishStatus();
        QMetaObject::invokeMethod(m_owner, &FileIndex::crawlFinished, Qt::QueuedConnection);
    } else if (m_changedSinceSave && !m_saveTimer->isActive()) {
        m_saveTimer->start();
    }
    m_content->start();
}

void IndexWorker::simulateOverflow() {
    // Events were lost: every indexed folder may be stale. The rescan re-reads them in
    // slices, reading events in between.
    m_crawler->markRootsDirty();
    schedule();
}

void IndexWorker::checkUnwatchedFolders() {
    m_live->checkUnwatched();
}

void IndexWorker::readMountsFrom(const QString& path) {
    m_crawler->readMountsFrom(path);
}

void IndexWorker::readWatchesFrom(const QString& procRoot) {
    m_live->readWatchesFrom(procRoot);
}

void IndexWorker::compactIfWorthIt() {
    // Compacts only with at least 1024 deleted entries and at least a fifth of all entries
    // deleted: count 10000 with 2000 deleted compacts (2000 × 5 is not below 10000); 1999 deleted
    // does not.
    if (m_store->deletedCount() < 1024 || m_store->deletedCount() * 5 < m_store->count())
        return;
    // Queued changes hold folder ids that LiveChanges::renumber does not remap, so compaction
    // waits until the queue is empty and the crawl is idle.
    if (m_crawler->hasWork() || m_live->hasChanges())
        return;
    std::vector<uint32_t> map;
    {
        std::unique_lock lock(m_store->lock);
        map = m_store->compact();
    }
    // map takes each old id to its new one; LiveChanges drops watches whose folder maps to kNone
    // or lies past the map.
    m_live->renumber(map);
    m_content->renumbered();
    m_crawler->endPass();
}

void IndexWorker::save() {
    // Nothing is saved before the first rules arrive, since a save records their key.
    if (!m_database->db() || !m_haveRules)
        return;
    compactIfWorthIt();
    if (!m_database->save(m_rulesKey))
        return;
    // A failed save leaves m_changedSinceSave set, so the next timer or finished pass tries again.
    m_changedSinceSave = false;
    // A crawl or a content pass leaves a log as large as what it wrote, kept until the
    // file is closed: fold it into the index now and empty it.
    if (m_checkpointDue && m_database->checkpoint())
        m_checkpointDue = false;
}

void IndexWorker::shutdown() {
    // Closing the file folds the log into it anyway.
    m_checkpointDue = false;
    // A crawl still in progress is not saved on shutdown.
    if (m_changedSinceSave && !m_crawling)
        save();
    if (m_live)
        m_live->stop();
}

void IndexWorker::failContentInserts(int count) {
    m_content->failInserts(count);
}

void IndexWorker::contentDamaged(quint64 inode) {
    // Saves at once unless a crawl is running, whose end saves anyway.
    if (!m_content->rebuildAfterDamage(inode))
        return;
    m_changedSinceSave = true;
    if (!m_crawling)
        save();
    m_content->start();
}

void IndexWorker::publishStatus() {
    FileIndex::Status s;
    // Before any rules arrive, status reports crawling.
    s.crawling = m_crawling || !m_haveRules;
    s.contentIndexing = m_content->indexing();
    {
        std::shared_lock lock(m_store->lock);
        s.entries = m_store->liveCount();
        s.memoryBytes = m_store->memoryBytes();
    }
    s.unreadableFolders = m_crawler->unreadableFolders();
    s.skippedNames = m_crawler->skippedNames();
    s.skippedLongPaths = m_crawler->skippedLongPaths();
    s.watchedFolders = m_live->watchedFolders();
    s.unwatchedFolders = m_live->unwatchedFolders();
    s.rescans = m_crawler->rescans();
    s.loadedFromDisk = m_database->loaded();
    // The whole status is replaced under the board's mutex, so readers never see a half-updated
    // one.
    QMutexLocker lock(&m_statusBoard->lock);
    m_statusBoard->status = s;
}
