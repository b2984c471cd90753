#include "platform/LendingPool.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <optional>

LendingPool::LendingPool(const QString& name, int threads, int lentAtMost)
    : m_pool(new QThreadPool), m_threads(threads), m_lentAtMost(lentAtMost) {
    m_pool->setObjectName(name);
    m_pool->setMaxThreadCount(threads);
}

QThreadPool& LendingPool::pool() {
    int stuck = 0;
    std::optional<std::chrono::steady_clock::duration> nextStuckIn;
    {
        QMutexLocker lock(&m_mutex);
        const auto now = std::chrono::steady_clock::now();
        const auto before = now - m_stuckAfter;
        auto it = m_started.begin();
        for (; it != m_started.end() && *it <= before; ++it)
            ++stuck;
        // A job queued behind ones not stuck yet must not wait for the next start to
        // get its thread: look again when the next of them counts as stuck.
        if (it != m_started.end() && !m_recheckArmed) {
            m_recheckArmed = true;
            nextStuckIn = *it - before;
        }
    }
    if (nextStuckIn) {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*nextStuckIn);
            QTimer::singleShot(ms, app, [this] {
                {
                    QMutexLocker lock(&m_mutex);
                    m_recheckArmed = false;
                }
                pool();
            });
        }
    }
    // Only on a change: setting it takes the pool's lock, which a thread being started
    // may hold for a while.
    if (const int wanted = m_threads + std::min(stuck, m_lentAtMost);
        m_pool->maxThreadCount() != wanted)
        m_pool->setMaxThreadCount(wanted);
    return *m_pool;
}

void LendingPool::setStuckAfter(std::chrono::milliseconds after) {
    QMutexLocker lock(&m_mutex);
    m_stuckAfter = after;
}

LendingPool::Job::Job(LendingPool& pool)
    : m_pool(pool), m_started(std::chrono::steady_clock::now()) {
    QMutexLocker lock(&m_pool.m_mutex);
    m_pool.m_started.insert(m_started);
}

LendingPool::Job::~Job() {
    QMutexLocker lock(&m_pool.m_mutex);
    m_pool.m_started.erase(m_pool.m_started.find(m_started));
}
