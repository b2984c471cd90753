/*
 * Turns each run of the index query into a stream of hit batches. results finishes any older
 * stream, stops the old run and starts a fresh MetadataQuery copied from the configured one. Each
 * of its progress and finish notifications calls processResults, which reads only results not yet
 * examined, filters them through the path rules and yields them up to the cap. stop drops the
 * connections and the run's query and resets the counters. A run number keeps the late end of an
 * old stream from stopping a newer run.
 */
#include "core/FileSystemQuery.h"

#include "core/PathHelpers.h"

#include <utility>

namespace {

std::optional<QString> textValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

// Only integer types count, so a size stored as a floating-point number or as text gives no size.
std::optional<qint64> integerValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

// A variant list counts only if every item is a string; a single non-string item rejects the whole
// list, even after a match was found.
bool isTextListContaining(const QVariant& v, const QString& wanted) {
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().contains(wanted);
    if (v.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = v.toList();
    bool found = false;
    for (const QVariant& item : list) {
        if (item.typeId() != QMetaType::QString)
            return false;
        found = found || item.toString() == wanted;
    }
    return found;
}

} // namespace

FileSystemQuery::FileMetadata::FileMetadata(const MetadataItem& item)
    : fileName(textValue(item.value(MetadataAttribute::fsName))),
      fileSize(integerValue(item.value(MetadataAttribute::fsSize))),
      path(textValue(item.value(MetadataAttribute::path))) {
    // The identifier is tried as a type identifier, then as a filename extension, then as a MIME
    // type. An unrecognised one falls back to the generic item type, so every hit that has an
    // identifier gets a content type, and the type tree is then never consulted.
    if (const auto identifier = textValue(item.value(MetadataAttribute::contentType))) {
        contentType = ContentType::fromIdentifier(*identifier);
        if (!contentType)
            contentType = ContentType::fromFilenameExtension(*identifier, ContentType::data());
        if (!contentType)
            contentType = ContentType::fromMimeType(*identifier, ContentType::data());
        if (!contentType)
            contentType = ContentType::item();
    }
    if (contentType)
        isDirectory = *contentType == ContentType::folder();
    else
        isDirectory = isTextListContaining(item.value(MetadataAttribute::contentTypeTree),
                                           QStringLiteral("public.directory"));
}

FileSystemQuery::FileSystemQuery(FileIndex* index)
    : m_index(index), m_query(std::make_unique<MetadataQuery>(index)) {}

FileSystemQuery::~FileSystemQuery() {
    // The termination handler is cleared first, so finishing the stream here does not call back
    // into this object while it is being destroyed; stop then runs once, directly.
    if (auto stream = m_stream.lock()) {
        stream->setOnTermination({});
        stream->finish();
    }
    stop();
}

std::shared_ptr<FileSystemQuery::Stream> FileSystemQuery::results(const PathRules& rules) {
    // A consumer still waiting on an older run hears that it has ended.
    if (auto previous = m_stream.lock())
        previous->finish();
    stop();

    auto stream = std::make_shared<Stream>();
    std::weak_ptr<Stream> weak = stream;
    m_stream = stream;
    const quint64 run = ++m_run;
    // Only the end of this run's stream may stop the query: a late end of an older
    // stream must not stop a newer run.
    stream->setOnTermination([this, run] {
        // Example: if run 1's stream ends after run 2 has started, run 1 is compared with an m_run
        // of 2, and run 2 keeps going.
        if (run == m_run)
            stop();
    });
    if (!m_index) {
        stream->finish();
        return stream;
    }

    m_running = new MetadataQuery(m_index, m_query.get());
    m_running->setPredicate(m_query->predicate());
    m_running->setSearchScopes(m_query->searchScopes());
    m_running->setBatchSize(m_query->batchSize());
    // Both connections use the run's query as their context, so deleting that query in stop also
    // cuts them off.
    m_gatheringProgressObserver = QObject::connect(m_running, &MetadataQuery::gatheringProgress,
                                                   m_running, [this, weak, rules] {
                                                       // The stream is held weakly: once its consumer has
                                                       // dropped it, notifications that still arrive do
                                                       // nothing.
                                                       handle([&] {
                                                           if (auto s = weak.lock())
                                                               processResults(*s, rules);
                                                       });
                                                   });
    m_didFinishGatheringObserver = QObject::connect(m_running, &MetadataQuery::didFinishGathering,
                                                    m_running, [this, weak, rules] {
                                                        handle([&] {
                                                            if (auto s = weak.lock()) {
                                                                processResults(*s, rules);
                                                                s->finish();
                                                            }
                                                        });
                                                    });
    // A query that cannot start will never report: its stream ends empty at once.
    if (!m_running->start())
        stream->finish();
    return stream;
}

template <typename Handler> void FileSystemQuery::handle(Handler handler) {
    // Handlers can nest, so only the outermost one clears the flag; an inner one must not let stop
    // believe it may delete the query at once.
    const bool outer = !m_inHandler;
    m_inHandler = true;
    handler();
    if (outer)
        m_inHandler = false;
}

void FileSystemQuery::processResults(Stream& stream, const PathRules& rules) {
    if (!m_running)
        return;
    const QList<MetadataItemPtr>& items = m_running->results();
    const qint64 n = items.size();
    // Example: with 25 results and none processed, the windows [0,10), [10,20) and [20,25) are
    // examined in turn; a window with no allowed hit yields nothing.
    for (qint64 i = m_lastProcessedIndex; i < n;) {
        if (m_totalYieldedResults >= kCap)
            break;
        const qint64 end = std::min(i + kWindow, n);
        Batch batch;
        for (qint64 k = i; k < end; ++k) {
            const MetadataItemPtr& item = items.at(k);
            // Null items, hits that lack a path or a name, and hits the rules reject are dropped
            // and do not count towards the cap.
            if (!item)
                continue;
            FileMetadata hit(*item);
            if (!hit.path || !hit.fileName)
                continue;
            if (!rules.isEmpty() && !rulesAllow(*hit.path, rules))
                continue;
            batch << std::move(hit);
        }
        if (!batch.isEmpty()) {
            const qint64 room = kCap - m_totalYieldedResults;
            // Example: with 95 hits already yielded, a batch of 8 leaves room for 5, so 3 are cut
            // and the total reaches 100.
            if (batch.size() > room)
                batch.erase(batch.begin() + room, batch.end());
            m_totalYieldedResults += batch.size();
            stream.yield(std::move(batch));
            if (m_totalYieldedResults >= kCap)
                break;
        }
        i = end;
    }
    // Everything up to n counts as examined even when the cap ended the loop early, so those
    // results are never looked at again in this run.
    m_lastProcessedIndex = n;
    if (m_totalYieldedResults >= kCap)
        stream.finish();
}

void FileSystemQuery::stop() {
    QObject::disconnect(m_gatheringProgressObserver);
    QObject::disconnect(m_didFinishGatheringObserver);
    m_gatheringProgressObserver = {};
    m_didFinishGatheringObserver = {};
    m_totalYieldedResults = 0;
    m_lastProcessedIndex = 0;
    if (MetadataQuery* running = std::exchange(m_running, nullptr)) {
        // Inside one of its own notifications the query is still in use: stop and drop
        // it from the event loop, before anything it posts later is handled.
        if (m_inHandler) {
            // Deleting the query inside its own notification would free the object that is still
            // handling that signal, so stopping and deleting it are queued on the event loop
            // instead.
            QMetaObject::invokeMethod(
                running,
                [running] {
                    running->stop();
                    delete running;
                },
                Qt::QueuedConnection);
        } else {
            running->stop();
            delete running;
        }
    }
}

bool FileSystemQuery::rulesAllow(const QString& path, const PathRules& rules) {
    const PathRule* decisive = nullptr;
    for (const PathRule& rule : rules) {
        if (!isPathInsideOrSame(path, rule.path))
            continue;
        // Example: with "/a" excluded and "/a/b" included, "/a/b/c" is let through and "/a/c" is
        // dropped.
        if (!decisive || rule.path.size() > decisive->path.size())
            decisive = &rule;
    }
    return !decisive || decisive->isIncluded;
}
