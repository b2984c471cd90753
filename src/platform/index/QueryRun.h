#pragma once

#include "platform/index/MetadataQuery.h"

#include <QPointer>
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
    QPointer<QObject> target;
    // Run on the target's thread; must check `cancelled` first.
    std::function<void(QList<MetadataItemPtr>)> deliver;
    std::function<void()> finish;
};
