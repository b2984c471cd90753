#include "core/FileSystemQuery.h"

#include "core/PathHelpers.h"

namespace {

std::optional<QString> textValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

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

FileSystemQuery::FileSystemQuery(std::unique_ptr<MetadataQuery> query)
    : m_query(std::move(query)) {}

FileSystemQuery::~FileSystemQuery() {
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

    m_gatheringProgressObserver = QObject::connect(m_query.get(), &MetadataQuery::gatheringProgress,
                                                   m_query.get(), [this, weak, rules] {
                                                       if (auto s = weak.lock())
                                                           processResults(*s, rules);
                                                   });
    m_didFinishGatheringObserver = QObject::connect(
        m_query.get(), &MetadataQuery::didFinishGathering, m_query.get(), [this, weak, rules] {
            if (auto s = weak.lock()) {
                processResults(*s, rules);
                s->finish();
            }
        });
    // Only the end of this run's stream may stop the query: a late end of an older
    // stream must not stop a newer run.
    stream->setOnTermination([this, run] {
        if (run == m_run)
            stop();
    });
    // A query that cannot start will never report: its stream ends empty at once.
    if (!m_query->start())
        stream->finish();
    return stream;
}

void FileSystemQuery::processResults(Stream& stream, const PathRules& rules) {
    const QList<MetadataItemPtr>& items = m_query->results();
    const qint64 n = items.size();
    for (qint64 i = m_lastProcessedIndex; i < n;) {
        if (m_totalYieldedResults >= kCap)
            break;
        const qint64 end = std::min(i + kWindow, n);
        Batch batch;
        for (qint64 k = i; k < end; ++k) {
            const MetadataItemPtr& item = items.at(k);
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
            if (batch.size() > room)
                batch.erase(batch.begin() + room, batch.end());
            m_totalYieldedResults += batch.size();
            stream.yield(std::move(batch));
            if (m_totalYieldedResults >= kCap)
                break;
        }
        i = end;
    }
    m_lastProcessedIndex = n;
    if (m_totalYieldedResults >= kCap)
        stream.finish();
}

void FileSystemQuery::stop() {
    m_query->stop();
    QObject::disconnect(m_gatheringProgressObserver);
    QObject::disconnect(m_didFinishGatheringObserver);
    m_gatheringProgressObserver = {};
    m_didFinishGatheringObserver = {};
    m_totalYieldedResults = 0;
    m_lastProcessedIndex = 0;
}

bool FileSystemQuery::rulesAllow(const QString& path, const PathRules& rules) {
    const PathRule* decisive = nullptr;
    for (const PathRule& rule : rules) {
        if (!isPathInsideOrSame(path, rule.path))
            continue;
        if (!decisive || rule.path.size() > decisive->path.size())
            decisive = &rule;
    }
    return !decisive || decisive->isIncluded;
}
