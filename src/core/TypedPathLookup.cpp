#include "core/TypedPathLookup.h"

#include "core/FolderListing.h"
#include "core/FolderSort.h"
#include "core/ListingPool.h"

#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

// Listings of one text in another order are other listings.
QString listingKey(const QString& text, SortOption order) {
    return QString::number(int(order)) + u'\n' + text;
}

} // namespace

TypedPathLookup& TypedPathLookup::shared() {
    // Lives for the whole program, like the listing threads it feeds.
    static auto* lookup = new TypedPathLookup;
    return *lookup;
}

TypedPathLookup::TypedPathLookup(Reader reader, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_reader(reader ? std::move(reader) : Reader(filesForTypedPathNow)),
      m_timeout(timeout) {}

QFuture<FileList> TypedPathLookup::listing(const QString& text, SortOption order) {
    const QString key = listingKey(text, order);
    if (const auto running = m_running.constFind(key); running != m_running.constEnd())
        return *running;
    QFuture<FileList> future = QtConcurrent::run(&listingPool(), [reader = m_reader, text, order] {
        const ListingJob job;
        return sortedByContents(reader(text), order);
    });
    m_running.insert(key, future);
    auto* watcher = new QFutureWatcher<FileList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        m_running.remove(key);
    });
    watcher->setFuture(future);
    return future;
}

QCoro::Task<std::optional<FileList>> TypedPathLookup::lookup(QString text, SortOption order) {
    const QFuture<FileList> future = listing(text, order);
    if (!future.isFinished()) {
        QFutureWatcher<FileList> watcher;
        watcher.setFuture(future);
        const auto finished = co_await qCoro(&watcher, &QFutureWatcherBase::finished, m_timeout);
        // A listing that ended just as the time ran out may have left the running ones
        // already, where whenRead would no longer find it: take its result now.
        if (!finished && !future.isFinished())
            co_return std::nullopt;
    }
    co_return future.result();
}

void TypedPathLookup::whenRead(const QString& text, SortOption order, QObject* context,
                               std::function<void(const FileList&)> apply) {
    const auto running = m_running.constFind(listingKey(text, order));
    if (running == m_running.constEnd())
        return;
    auto* watcher = new QFutureWatcher<FileList>(context);
    connect(watcher, &QFutureWatcherBase::finished, context, [watcher, apply = std::move(apply)] {
        watcher->deleteLater();
        apply(watcher->result());
    });
    watcher->setFuture(*running);
}
