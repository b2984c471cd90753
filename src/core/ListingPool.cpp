#include "core/ListingPool.h"

#include "platform/LendingPool.h"

#include <QThreadPool>
#include <atomic>
#include <semaphore>

namespace {

constexpr int kThreads = 4;
constexpr int kLentAtMost = 4;

LendingPool& lending() {
    static auto* pool = new LendingPool(QStringLiteral("listing"), kThreads, kLentAtMost);
    return *pool;
}

} // namespace

QThreadPool& listingPool() {
    // Each use (a listing about to be started, in practice) lends threads for stuck ones.
    return lending().pool();
}

ListingJob::ListingJob() : m_job(lending()) {}

void ListingJob::setStuckAfter(std::chrono::milliseconds after) {
    lending().setStuckAfter(after);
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
