#pragma once

#include <QMutex>
#include <QString>
#include <chrono>
#include <set>

class QThreadPool;

// A pool of the program's own threads for work that may get stuck in the kernel (a read on
// a hung mount never returns). A job that has run for `stuckAfter` lends the pool one more
// thread, up to `lentAtMost` more, so that healthy jobs still run; the thread goes back
// when the job returns. Meant to live as long as the program: a thread stuck in the kernel
// must not hold up its exit.
class LendingPool {
public:
    LendingPool(const QString& name, int threads, int lentAtMost);
    LendingPool(const LendingPool&) = delete;
    LendingPool& operator=(const LendingPool&) = delete;

    // The threads, with one lent for each job stuck now: take it to start a job.
    QThreadPool& pool();
    void setStuckAfter(std::chrono::milliseconds after);

    // Marks one job for its lifetime (create it first thing in the job), so that the pool
    // can tell when it is stuck.
    class Job {
    public:
        explicit Job(LendingPool& pool);
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

    private:
        LendingPool& m_pool;
        std::chrono::steady_clock::time_point m_started;
    };

private:
    QThreadPool* m_pool;
    const int m_threads;
    const int m_lentAtMost;
    QMutex m_mutex;
    std::multiset<std::chrono::steady_clock::time_point> m_started;
    std::chrono::milliseconds m_stuckAfter{2000};
    bool m_recheckArmed = false;
};
