#include "core/ListingPool.h"

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>

QThreadPool& listingPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setObjectName(QStringLiteral("listing"));
        return p;
    }();
    return *pool;
}

void shareWork(size_t slices, const std::function<void(size_t)>& work,
               const std::function<bool()>& cancelled) {
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t slice = next++; slice < slices && !(cancelled && cancelled()); slice = next++)
            work(slice);
    };
    // Three helpers: with this thread, the pool's four threads.
    QSemaphore helpersDone;
    int helpers = 0;
    for (; helpers < 3 && slices > size_t(helpers) + 1; ++helpers)
        if (!listingPool().tryStart([&] {
                run();
                helpersDone.release();
            }))
            break;
    run();
    helpersDone.acquire(helpers);
}
