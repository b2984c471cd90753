#pragma once

class QThreadPool;

// The threads that read folders for the panel: the program's own, so that listings stuck
// on a hung mount pin only these and never Qt's global pool. Four threads: a folder read
// is bound by the disk, and more threads only queue on the same device. Never destroyed:
// a thread stuck in the kernel must not hold up the program's exit.
QThreadPool& listingPool();
