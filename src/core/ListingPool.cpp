#include "core/ListingPool.h"

#include <QMutex>
#include <QThreadPool>
#include <atomic>
#include <semaphore>
#include <set>

namespace {

constexpr int kThreads = 4;
constexpr int kLentAtMost = 4;

// The start times of the listings under way.
struct Running {
    QMutex mutex;
    std::multiset<std::chrono::steady_clock::time_point> started;
    std::chrono::milliseconds stuckAfter{2000};
};

Running& running() {
    static auto* r = new Running; // as long-lived as the pool
    return *r;
}

} // namespace

QThreadPool& listingPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kThreads);
        p->setObjectName(QStringLiteral("listing"));
        return p;
    }();
    // Each use (a listing about to be started, in practice) looks for stuck ones.
    Running& r = running();
    int stuck = 0;
    {
        QMutexLocker lock(&r.mutex);
        const auto before = std::chrono::steady_clock::now() - r.stuckAfter;
        for (auto it = r.started.begin(); it != r.started.end() && *it <= before; ++it)
            ++stuck;
    }
    // Only on a change: setting it takes the pool's lock, which a thread being started
    // may hold for a while.
    if (const int wanted = kThreads + std::min(stuck, kLentAtMost);
        pool->maxThreadCount() != wanted)
        pool->setMaxThreadCount(wanted);
    return *pool;
}

ListingJob::ListingJob() : m_started(std::chrono::steady_clock::now()) {
    QMutexLocker lock(&running().mutex);
    running().started.insert(m_started);
}

ListingJob::~ListingJob() {
    QMutexLocker lock(&running().mutex);
    running().started.erase(running().started.find(m_started));
}

void ListingJob::setStuckAfter(std::chrono::milliseconds after) {
    QMutexLocker lock(&running().mutex);
    running().stuckAfter = after;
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
