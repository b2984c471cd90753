#pragma once

class QThreadPool;

// The threads that read folders for the panel: the program's own, so that listings stuck
// on a hung mount pin only these and never Qt's global pool. Four threads: a folder read
// is bound by the disk, and more threads only queue on the same device. Never destroyed:
// a thread stuck in the kernel must not hold up the program's exit.
QThreadPool& listingPool();

#include <cstddef>
#include <functional>

// Runs `work` for every slice in [0, slices), on the calling thread and on listing
// threads that are idle at the start (never waiting for a busy one, so a pool full of
// stuck listings leaves all the work here). Returns when every slice is done, or when
// `cancelled` says so between slices.
void shareWork(size_t slices, const std::function<void(size_t)>& work,
               const std::function<bool()>& cancelled = {});
