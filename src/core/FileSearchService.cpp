/*
 * Runs the browsing panel's searches and keeps its search history. startSearch cancels the running
 * search, keeps the new SearchTask and starts search. search first checks that the model still
 * wants this text, then either lists a typed path through the TypedPathLookup or streams index
 * hits from spotlightSearch into the model batch by batch. Every exit goes through finish, which
 * marks the task finished and calls the completion. The filter settings drive the index crawl
 * rules, which syncIndexRules keeps in step, and also the scopes and path rules of each index
 * query.
 */
#include "core/FileSearchService.h"

#include "core/FileBrowserModel.h"
#include "core/FileSearch.h"
#include "core/PathHelpers.h"
#include "core/TypedPathLookup.h"
#include "platform/Log.h"
#include "platform/store/ManagedObjectContext.h"

#include "platform/index/FileIndex.h"

FileSearchService& FileSearchService::shared() {
    // Lives for the whole program; never destroyed, so no exit-order questions.
    static auto* service = new FileSearchService(&FileIndex::shared());
    return *service;
}

FileSearchService::FileSearchService(FileIndex* index, QObject* parent)
    : QObject(parent), m_query(index), m_index(index), m_typedPaths(&TypedPathLookup::shared()) {
    // Without an index, no crawl rules are pushed and no settings observer is set up, so later
    // changes to the path rules reach nothing.
    if (m_index) {
        syncIndexRules();
        m_searchFiltersSettings.observe(this, [this] { syncIndexRules(); });
    }
}

FileSearchService::~FileSearchService() {
    if (m_searchTask)
        m_searchTask->cancel();
}

void FileSearchService::setTypedPathLookup(TypedPathLookup* lookup) {
    m_typedPaths = lookup ? lookup : &TypedPathLookup::shared();
}

void FileSearchService::syncIndexRules() {
    QList<IndexRule> rules;
    for (const PathRule& rule : m_searchFiltersSettings.wrappedValue().pathRules)
        rules << IndexRule{expandTilde(rule.path), rule.isIncluded};
    m_index->setRules(rules);
}

QCoro::Task<> FileSearchService::search(QString text, QPointer<FileBrowserModel> model,
                                        std::function<void()> onBatch,
                                        std::function<void()> completion, SearchTask task) {
    // finish is the only way this coroutine ends, so each search marks its task finished and runs
    // its completion exactly once.
    auto finish = [&] {
        task.markFinished();
        if (completion)
            completion();
    };
    // The model is held weakly, so the results of this search are never written once the model is
    // destroyed or its trimmed search text has changed.
    auto isCurrent = [&] { return model && model->searchText().trimmed() == text; };

    if (!isCurrent()) {
        finish();
        co_return;
    }
    model->setSearchStatus(SearchStatus::searching());

    // Text that begins with "/" or "~" is a typed path: its folder is listed, and the index is not
    // queried.
    if (text.startsWith(u'/') || text.startsWith(u'~')) {
        // The listing reports no failure of its own: an unreadable folder lists empty.
        // Nothing of this service is used after the wait: it may be gone by then.
        TypedPathLookup* typedPaths = m_typedPaths;
        const SortOption order = m_fileSystemSettings.wrappedValue().sortContents;
        QCoro::Task<std::optional<FileList>> listing = typedPaths->lookup(text, order);
        const std::optional<FileList> files = co_await listing;
        if (!files && model) {
            // Too slow (a hung mount): empty for now; the listing's late result is shown
            // while this search is still the one wanted.
            typedPaths->whenRead(text, order, model, [model, text, task](const FileList& late) {
                // The late listing is applied only if the same text is still being searched, the
                // task was not cancelled, and the model still shows search results and has a root.
                if (model && !task.isCancelled() && model->searchText().trimmed() == text &&
                    model->resultType() == ResultType::search && model->root())
                    model->setResults(late, ResultType::search);
            });
        }
        // An empty optional still reaches the model as an empty list, so a slow listing shows no
        // results at first.
        if (isCurrent())
            model->setResults(files.value_or(FileList{}), ResultType::search);
        finish();
        co_return;
    }

    QCoro::Task<> metadataSearch = spotlightSearch(text, model, onBatch, task);
    co_await metadataSearch;
    // Once the stream has ended, the list that was appended batch by batch goes back through
    // setResults with the search result type.
    if (isCurrent())
        model->setResults(model->files(), ResultType::search);
    finish();
}

QCoro::Task<> FileSearchService::spotlightSearch(QString text, QPointer<FileBrowserModel> model,
                                                 std::function<void()> onBatch, SearchTask task) {
    const SearchSettingsData settings = m_searchSettings.wrappedValue();
    const SearchFiltersSettingsData filters = m_searchFiltersSettings.wrappedValue();

    QStringList scopes;
    for (const QString& scope : filters.queryScopes)
        scopes << (scope == kLocalComputerScope ? scope : expandTilde(scope));
    MetadataQuery& query = m_query.query();
    // The shared query is only configured here; results copies its predicate and scopes into a run
    // of its own, so the next search can reconfigure it without disturbing this one.
    query.setPredicate({text, settings.searchByContent});
    query.setSearchScopes(scopes);

    const std::shared_ptr<FileSystemQuery::Stream> stream = m_query.results(filters.appliedFilters);
    // Cancelling ends the stream at once (and so stops the query) before the next
    // search can configure it; a waiting search then wakes up and stops.
    const int cancelId = task.onCancel([weak = std::weak_ptr(stream)] {
        if (auto s = weak.lock())
            s->cancel();
    });

    bool receivedBatch = false;
    while (true) {
        std::optional<FileSystemQuery::Batch> batch = co_await stream->next();
        if (!batch)
            break;
        // Both checks follow each wait, because the model may be gone or the search replaced while
        // the stream was waiting.
        if (task.isCancelled() || !model) {
            stream->cancel();
            break;
        }
        FileList files;
        for (const FileSystemQuery::FileMetadata& hit : *batch)
            files << File::make(*hit.fileName, *hit.path, hit.isDirectory, hit.fileSize,
                                hit.contentType);
        if (!receivedBatch) {
            // The old list goes only when the first new hits are there.
            model->resetResults(false, SearchStatus::searching());
            receivedBatch = true;
        }
        if (!files.isEmpty()) {
            model->appendResults(files);
            if (onBatch)
                onBatch();
        }
    }
    // The cancel handler is removed once the stream has ended, so a later cancel of this task no
    // longer reaches that stream.
    task.removeOnCancel(cancelId);
    // A cancelled search leaves the list to whoever cancelled it (a cleared search must
    // not come back as searching).
    if (!receivedBatch && model && !task.isCancelled())
        model->resetResults(false, SearchStatus::searching());
}

SearchTask FileSearchService::startSearch(const QString& text, FileBrowserModel* model,
                                          std::function<void()> onBatch,
                                          std::function<void()> completion) {
    if (m_searchTask)
        m_searchTask->cancel();
    SearchTask task;
    m_searchTask = task;
    // The coroutine's own task is not kept; the returned SearchTask is the handle callers use to
    // cancel or check this search.
    search(text, model, std::move(onBatch), std::move(completion), task);
    return task;
}

void FileSearchService::recordSearch(const QString& text, ManagedObjectContext& context,
                                     qint64 limit) {
    auto fetched = context.fetchAs<FileSearch>(FileSearch::fetchRequest());
    if (fetched.error) {
        printLine(QStringLiteral("Failed to manage file search records: ") +
                  fetched.error->localizedDescription());
        return;
    }
    const FileSearchList& existing = fetched.value;
    // Repeating the newest search adds nothing, so searching the same text twice keeps a single
    // record.
    if (!existing.isEmpty() && existing.first()->searchText() == text)
        return;

    FileSearchPtr search = context.insert<FileSearch>(FileSearch::entityName);
    search->setSearchText(text);
    search->setSearchDate(QDateTime::currentDateTimeUtc());

    // Keep `limit` in all, the new one included.
    const qint64 keepOld = std::max<qint64>(limit - 1, 0);
    for (qsizetype i = keepOld; i < existing.size(); ++i)
        context.deleteObject(existing.at(i));

    if (auto error = context.save())
        printLine(QStringLiteral("Failed to manage file search records: ") +
                  error->localizedDescription());
}

namespace {
FileSearchService*& fileSearchServiceOverride() {
    static FileSearchService* service = nullptr;
    return service;
}
} // namespace

FileSearchService& fileSearchService() {
    FileSearchService* service = fileSearchServiceOverride();
    // With no override set, views get the program-wide shared service.
    return service ? *service : FileSearchService::shared();
}

void setFileSearchService(FileSearchService* service) {
    fileSearchServiceOverride() = service;
}
