/*
 * Runs folder reads on the listing pool and hands their results back on the main thread, through
 * one watcher per job. read() joins a running read of the same folder and order; otherwise it
 * starts readInto on the pool. readInto may add an early partial result through `firstEntries`,
 * and adds a complete result at the end. A job leaves m_jobs through finished(), which runs on its
 * complete result, on its watcher's finished signal, or when keepOnly cancels it. The handlers
 * hold only weak pointers, so a job that has been removed delivers nothing more.
 */
#include "core/FolderReader.h"

#include "core/FolderListing.h"
#include "core/FolderSort.h"
#include "core/ListingPool.h"
#include "platform/NaturalOrder.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

// One running read: the folder and order asked for, its single delivery, and the future plus the
// watcher that turns its results into main-thread signals.
struct FolderReader::Job {
    FilePtr folder;
    SortOption order;
    Delivery deliver;
    QFuture<Contents> future;
    std::unique_ptr<QFutureWatcher<Contents>> watcher;
};

namespace {

FileList readDisk(const FilePtr& folder, const std::function<bool()>& cancelled,
                  const std::function<void(const FileList&)>& firstEntries) {
    // With kFirstEntries as the count, listFolder reports the first 2000 entries before making the
    // rest.
    return listFolder(folder->path(), folder, cancelled, firstEntries, FolderReader::kFirstEntries);
}

void readInto(QPromise<FolderReader::Contents>& promise, const FolderReader::Lister& lister,
              const FilePtr& folder, SortOption order) {
    // Marks this read for its whole run, so the pool can count it as stuck and lend a thread.
    const ListingJob job;
    const auto cancelled = [&promise] { return promise.isCanceled(); };
    // One collator per read: they must not be shared between threads.
    const NaturalOrder names;
    const auto firstEntries = [&](const FileList& first) {
        // An early result carries both orders with `complete` false; the reader delivers it and
        // keeps the job.
        promise.addResult(
            FolderReader::Contents{first, sortedByContents(first, order, names), false});
    };
    FileList entries = lister(folder, cancelled, firstEntries);
    // A cancelled read adds no complete result, so no full delivery follows.
    if (promise.isCanceled())
        return;
    FileList sorted = sortedByContents(entries, order, names);
    promise.addResult(FolderReader::Contents{std::move(entries), std::move(sorted), true});
}

} // namespace

FolderReader::FolderReader(QObject* parent) : QObject(parent), m_lister(readDisk) {}

FolderReader::~FolderReader() {
    // Cancelling only asks: a running read stops at its next check in readInto or listFolder.
    for (const auto& job : std::as_const(m_jobs))
        job->future.cancel();
}

void FolderReader::setLister(Lister lister) {
    m_lister = std::move(lister);
}

void FolderReader::read(const FilePtr& folder, SortOption order, Delivery deliver) {
    // Joins a running read of this folder in this order, dropping this call's delivery.
    for (const auto& job : std::as_const(m_jobs))
        if (job->folder == folder && job->order == order)
            return;
    auto job = std::make_shared<Job>();
    job->folder = folder;
    job->order = order;
    job->deliver = std::move(deliver);
    job->watcher = std::make_unique<QFutureWatcher<Contents>>();
    QFutureWatcher<Contents>* watcher = job->watcher.get();
    // Once finished() drops the job, the lock fails and nothing is delivered.
    const std::weak_ptr<Job> weak = job;
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, weak](int index) {
        if (const auto job = weak.lock()) {
            const Contents contents = job->future.resultAt(index);
            if (contents.complete)
                finished(job); // before delivering: a delivery may start the next read
            job->deliver(contents);
        }
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, weak] {
        if (const auto job = weak.lock())
            finished(job);
    });
    // QtConcurrent::run copies m_lister, so a later setLister leaves running reads on their own
    // lister.
    job->future = QtConcurrent::run(&listingPool(), readInto, m_lister, folder, order);
    watcher->setFuture(job->future);
    m_jobs << job;
}

void FolderReader::keepOnly(const QList<FilePtr>& folders) {
    // Walks backwards, because finished() removes entry i and would shift the entries not yet
    // visited.
    for (qsizetype i = m_jobs.size() - 1; i >= 0; --i) {
        const auto job = m_jobs.at(i);
        if (folders.contains(job->folder))
            continue;
        job->future.cancel();
        finished(job);
    }
}

void FolderReader::finished(const std::shared_ptr<Job>& job) {
    // A job already removed is a no-op here, so the cleanup runs once even when the complete
    // result and the finished signal both arrive.
    if (!m_jobs.removeOne(job))
        return;
    // The watcher may be the sender of the signal being handled: let it go later.
    job->watcher.release()->deleteLater();
}
