#pragma once

#include "platform/index/MetadataQuery.h"

#include <QSemaphore>
#include <atomic>
#include <functional>
#include <memory>

// What a query thread shares with the MetadataQuery that started it.
// Shared: queued deliveries keep it alive after the query that started it has gone.
struct QueryRun : std::enable_shared_from_this<QueryRun> {
    QString text;
    bool matchContent = false;
    QStringList scopes;
    int batchSize = 100;
    std::atomic<bool> cancelled{false};
    QSemaphore consumed; // released by the main thread after each delivered batch
    // Run on the main thread, only while the run is not cancelled (the main thread
    // cancels it).
    std::function<void(QList<MetadataItemPtr>)> deliver;
    std::function<void()> finish;
};
