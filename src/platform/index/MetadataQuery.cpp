/*
 * Runs one search at a time over a FileIndex. The setters fill Private, and start() copies them
 * into a fresh QueryRun that the index works on. The run's deliver and finish callbacks append
 * batches to results() and emit the signals. Each start() replaces the run, and stop() cancels it.
 * The callbacks check both the cancel flag and that their run is still the current one, so batches
 * from a stopped or replaced run are dropped.
 */
#include "platform/index/MetadataQuery.h"

#include "platform/index/FileIndex.h"
#include "platform/index/QueryRun.h"

struct MetadataQuery::Private {
    FileIndex* index = nullptr;
    MetadataPredicate predicate;
    QStringList scopes;
    int batchSize = 100;
    bool started = false, gathering = false, stopped = false;
    QList<MetadataItemPtr> results;
    std::shared_ptr<QueryRun> run;
};

MetadataQuery::MetadataQuery(QObject* parent) : MetadataQuery(&FileIndex::shared(), parent) {}

MetadataQuery::MetadataQuery(FileIndex* index, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->index = index;
}

MetadataQuery::~MetadataQuery() {
    // Cancels the run, so callbacks still queued for it return before they touch this object.
    stop();
}

void MetadataQuery::setPredicate(const MetadataPredicate& predicate) {
    d->predicate = predicate;
}
MetadataPredicate MetadataQuery::predicate() const {
    return d->predicate;
}
void MetadataQuery::setSearchScopes(const QStringList& scopes) {
    d->scopes = scopes;
}
QStringList MetadataQuery::searchScopes() const {
    return d->scopes;
}

void MetadataQuery::setBatchSize(int count) {
    // Clamped to at least one: 0 or -5 gives 1.
    d->batchSize = qMax(1, count);
}
int MetadataQuery::batchSize() const {
    return d->batchSize;
}

bool MetadataQuery::start() {
    // A second start while gathering is refused; after finishing or stop() it starts again with
    // empty results.
    if (d->gathering)
        return false;
    d->results.clear();
    d->started = true;
    d->gathering = true;
    d->stopped = false;
    auto run = std::make_shared<QueryRun>();
    run->text = d->predicate.text;
    run->matchContent = d->predicate.matchContent;
    run->scopes = d->scopes;
    run->batchSize = d->batchSize;
    QueryRun* raw = run.get();
    run->deliver = [this, raw](QList<MetadataItemPtr> items) {
        if (raw->cancelled || d->run.get() != raw)
            return;
        d->results.append(items);
        // A handler may stop or even delete this query: touch only the run afterwards,
        // which the delivery keeps alive.
        raw->consumed.release();
        emit gatheringProgress();
    };
    run->finish = [this, raw] {
        if (raw->cancelled || d->run.get() != raw)
            return;
        d->gathering = false;
        d->run.reset();
        emit didFinishGathering();
    };
    d->run = run;
    d->index->startQuery(run);
    return true;
}

void MetadataQuery::stop() {
    if (d->run) {
        d->run->cancelled = true;
        // Releasing consumed here too ends a wait for the current batch, so the query thread can
        // go on and see the cancellation.
        d->run->consumed.release();
        d->run.reset();
    }
    d->gathering = false;
    // Only a query that was started counts as stopped.
    d->stopped = d->started;
}

bool MetadataQuery::isGathering() const {
    return d->gathering;
}
bool MetadataQuery::isStopped() const {
    return d->stopped;
}
const QList<MetadataItemPtr>& MetadataQuery::results() const {
    return d->results;
}
qsizetype MetadataQuery::resultCount() const {
    return d->results.size();
}
