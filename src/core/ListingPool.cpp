#include "core/ListingPool.h"

#include <QThreadPool>
#include <atomic>
#include <semaphore>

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
    // A standard semaphore: its hand-over is one that thread checkers can follow.
    std::counting_semaphore<> helpersDone(0);
    int helpers = 0;
    for (; helpers < 3 && slices > size_t(helpers) + 1; ++helpers)
        if (!listingPool().tryStart([&] {
                run();
                helpersDone.release();
            }))
            break;
    run();
    for (int i = 0; i < helpers; ++i)
        helpersDone.acquire();
}
