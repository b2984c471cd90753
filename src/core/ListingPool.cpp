#include "core/ListingPool.h"

#include <QThreadPool>

QThreadPool& listingPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setObjectName(QStringLiteral("listing"));
        return p;
    }();
    return *pool;
}
