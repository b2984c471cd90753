#pragma once

#include "core/BatchStream.h"
#include "core/PathRule.h"
#include "platform/ContentType.h"
#include "platform/index/MetadataQuery.h"

#include <QList>
#include <memory>
#include <optional>

// Turns one run of the index query into a stream of hit batches: results are examined
// in windows of 10, only hits the path rules allow are kept, and a run stops at 100
// hits or when the index has finished gathering. One run at a time.
class FileSystemQuery {
public:
    static constexpr qint64 kWindow = 10;
    static constexpr qint64 kCap = 100;

    // One index hit.
    struct FileMetadata {
        std::optional<QString> fileName;
        std::optional<qint64> fileSize;
        std::optional<ContentType> contentType;
        std::optional<QString> path;
        bool isDirectory = false;

        explicit FileMetadata(const MetadataItem& item);
    };
    using Batch = QList<FileMetadata>;
    using Stream = BatchStream<Batch>;

    explicit FileSystemQuery(std::unique_ptr<MetadataQuery> query);
    ~FileSystemQuery();
    FileSystemQuery(const FileSystemQuery&) = delete;
    FileSystemQuery& operator=(const FileSystemQuery&) = delete;

    // Configure predicate, scopes and sort here before opening a stream.
    MetadataQuery& query() { return *m_query; }

    // Starts a run and streams its hits; ending the stream in any way stops the run.
    std::shared_ptr<Stream> results(const PathRules& rules);
    // Examines the results beyond `lastProcessedIndex` and delivers them.
    void processResults(Stream& stream, const PathRules& rules);
    // Stops the query, removes the observers and resets the counters.
    void stop();

    // Whether the rules let a hit at `path` through: the longest matching rule
    // decides (the earlier one on a tie); no matching rule keeps it.
    static bool rulesAllow(const QString& path, const PathRules& rules);

    qint64 totalYieldedResults() const { return m_totalYieldedResults; }
    qint64 lastProcessedIndex() const { return m_lastProcessedIndex; }
    bool isObserving() const { return bool(m_gatheringProgressObserver); }

private:
    std::unique_ptr<MetadataQuery> m_query;
    QMetaObject::Connection m_gatheringProgressObserver;
    QMetaObject::Connection m_didFinishGatheringObserver;
    qint64 m_totalYieldedResults = 0;
    qint64 m_lastProcessedIndex = 0;
    std::weak_ptr<Stream> m_stream;
    quint64 m_run = 0;
};
