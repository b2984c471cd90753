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

    // Queries `index`; none makes every run end empty at once.
    explicit FileSystemQuery(FileIndex* index);
    ~FileSystemQuery();
    FileSystemQuery(const FileSystemQuery&) = delete;
    FileSystemQuery& operator=(const FileSystemQuery&) = delete;

    // Configure predicate, scopes, sort and batch size here before opening a stream;
    // each run copies them.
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
    // Whether a run's query is still going, and how many runs were started.
    bool isRunning() const { return m_running != nullptr; }
    quint64 runCount() const { return m_run; }

private:
    template <typename Handler> void handle(Handler handler);

    FileIndex* m_index;
    std::unique_ptr<MetadataQuery> m_query;
    // Each run has its own query object, a child of `m_query`, dropped when the run
    // stops: notifications the index had already posted for it die with it.
    MetadataQuery* m_running = nullptr;
    bool m_inHandler = false;
    QMetaObject::Connection m_gatheringProgressObserver;
    QMetaObject::Connection m_didFinishGatheringObserver;
    qint64 m_totalYieldedResults = 0;
    qint64 m_lastProcessedIndex = 0;
    std::weak_ptr<Stream> m_stream;
    quint64 m_run = 0;
};
