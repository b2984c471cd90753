#pragma once

#include "core/CodableAppStorage.h"
#include "core/FileSystemQuery.h"
#include "core/SearchTask.h"
#include "core/SettingsRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class FileBrowserModel;
class FileIndex;
class ManagedObjectContext;
class TypedPathLookup;

// Runs the panel's searches into a browsing model and keeps the search history. A
// typed "/" or "~" path is listed; other text goes to the file index through the one
// query, whose hits reach the model batch by batch. One search at a time.
class FileSearchService : public QObject {
    Q_OBJECT
public:
    static FileSearchService& shared();
    // A service searching `index`, whose crawl rules it keeps following the stored
    // path rules. Without an index every metadata search ends empty.
    explicit FileSearchService(FileIndex* index, QObject* parent = nullptr);
    ~FileSearchService() override;

    // Runs one search into the model; calls `completion` exactly once, when done or
    // dropped. `task` is the handle whose cancellation stops it.
    QCoro::Task<> search(QString text, QPointer<FileBrowserModel> model,
                         std::function<void()> onBatch, std::function<void()> completion,
                         SearchTask task = {});
    // The index part of a search.
    QCoro::Task<> spotlightSearch(QString text, QPointer<FileBrowserModel> model,
                                  std::function<void()> onBatch, SearchTask task);

    // How every caller starts a search: cancels the running one, starts this one and
    // keeps it as `searchTask`.
    SearchTask startSearch(const QString& text, FileBrowserModel* model,
                           std::function<void()> onBatch = {},
                           std::function<void()> completion = {});

    const std::optional<SearchTask>& searchTask() const { return m_searchTask; }
    void setSearchTask(std::optional<SearchTask> task) { m_searchTask = std::move(task); }

    // Adds a recent search unless it equals the newest; keeps the `limit` newest.
    void recordSearch(const QString& text, ManagedObjectContext& context, qint64 limit);

    FileSystemQuery& query() { return m_query; }
    // Where typed paths are listed: the shared lookup unless another is set.
    void setTypedPathLookup(TypedPathLookup* lookup);

private:
    void syncIndexRules();

    CodableAppStorage<SearchSettingsData> m_searchSettings;
    CodableAppStorage<SearchFiltersSettingsData> m_searchFiltersSettings;
    CodableAppStorage<FileSystemSettingsData> m_fileSystemSettings;
    std::optional<SearchTask> m_searchTask;
    FileSystemQuery m_query;
    FileIndex* m_index;
    TypedPathLookup* m_typedPaths;
};

// The search service views reach: the shared one unless another was set.
FileSearchService& fileSearchService();
void setFileSearchService(FileSearchService* service); // none restores the shared one
