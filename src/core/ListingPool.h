#pragma once

#include "platform/LendingPool.h"

#include <chrono>
#include <cstddef>
#include <functional>

class QThreadPool;

// The threads that read folders for the panel: the program's own, so that listings stuck
// on a hung mount pin only these and never Qt's global pool. Four threads: a folder read
// is bound by the disk, and more threads only queue on the same device. A listing that
// has run for `stuckAfter` counts as stuck (a hung mount never returns) and lends the
// pool one more thread, up to four more, so that healthy folders are still read; the
// thread goes back when the listing returns. Never destroyed: a thread stuck in the
// kernel must not hold up the program's exit.
QThreadPool& listingPool();

// Marks one listing on the listing threads for its lifetime (create it first thing in
// the job), so that the pool can tell when it is stuck.
class ListingJob {
public:
    ListingJob();

    // How long a listing runs before it counts as stuck; a healthy folder of 100,000
    // entries is read in well under a second.
    static void setStuckAfter(std::chrono::milliseconds after);

private:
    LendingPool::Job m_job;
};

// Runs `work` for every slice in [0, slices), on the calling thread and on listing
// threads that are idle at the start (never waiting for a busy one, so a pool full of
// stuck listings leaves all the work here). Returns when every slice is done, or when
// `cancelled` says so between slices.
void shareWork(size_t slices, const std::function<void(size_t)>& work,
               const std::function<bool()>& cancelled = {});
