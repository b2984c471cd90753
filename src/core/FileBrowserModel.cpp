/*
 * Drives the panel's browse state. Each setter stores one field and emits its signal; the
 * composite operations (setResults, appendResults, resetResults, openDetail, goBack) call these
 * setters in a fixed order. Selecting a file starts a FolderReader read, and applyDetails accepts
 * the result only while that folder is still selected or shown as the list. A complete read fills
 * the folder's children and is kept in a small sort cache for going back. Favourites are fetched
 * from the object context and their files built on the listing pool; toggling or moving them
 * renumbers `order`, saves, and refetches only when the save succeeds.
 */
#include "core/FileBrowserModel.h"

#include "core/FolderListing.h"
#include "core/FolderSort.h"
#include "core/ListingPool.h"
#include "core/PersistenceController.h"
#include "platform/FileUrl.h"
#include "platform/Log.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// Lets the last references to a list go on another thread: dropping a long listing
// frees every entry, which would take the UI thread's time.
void releaseElsewhere(FileList&& list) {
    // An empty list has nothing to free, so no task is queued.
    if (list.isEmpty())
        return;
    // The list is moved into the task's capture and emptied there, so whatever references it held
    // last are dropped on a pool thread.
    QThreadPool::globalInstance()->start([doomed = std::move(list)]() mutable { doomed = {}; });
}

} // namespace

FileBrowserModel::FileBrowserModel(ManagedObjectContext* context, QObject* parent)
    : QObject(parent),
      m_context(context ? context : &PersistenceController::shared().viewContext()) {
    // Favourites load here, but their files are not shown, because resultType starts as search,
    // not favorites.
    fetchFavorites();
}

// Published fields announce every assignment, as bindings expect.
void FileBrowserModel::setSearchText(const QString& text) {
    // Only a changed text clears the failure message; the signal is emitted even when the text is
    // the same.
    if (text != m_searchText)
        setFailureMessage({});
    m_searchText = text;
    emit searchTextChanged();
}
void FileBrowserModel::setFailureMessage(const QString& message) {
    // Unlike the other setters, an equal message emits nothing.
    if (message == m_failureMessage)
        return;
    m_failureMessage = message;
    emit failureMessageChanged();
}
void FileBrowserModel::setCurrentSearchedText(const QString& text) {
    m_currentSearchedText = text;
    emit currentSearchedTextChanged();
}
void FileBrowserModel::setSearchStatus(SearchStatus status) {
    m_searchStatus = status;
    emit searchStatusChanged();
}
void FileBrowserModel::setResultsList(const FileList& results) {
    // The old list is swapped out before the signal and released off the UI thread only after
    // listeners have seen the new one.
    FileList old = std::exchange(m_results, results);
    emit resultsChanged();
    releaseElsewhere(std::move(old));
}
void FileBrowserModel::setResultType(ResultType type) {
    m_resultType = type;
    emit resultTypeChanged();
}
void FileBrowserModel::setFiles(const FileList& files) {
    FileList old = std::exchange(m_files, files);
    // A new shown list is no longer any folder's partial listing; openDetail sets m_filesPartOf
    // again after calling this.
    m_filesPartOf.reset();
    emit filesChanged();
    releaseElsewhere(std::move(old));
}
void FileBrowserModel::setDetails(const FileList& details) {
    FileList old = std::exchange(m_details, details);
    // The details likewise lose their partial-folder marker and their recorded order; applyDetails
    // restores these after calling this.
    m_detailsPartOf.reset();
    m_detailsOrder.reset();
    emit detailsChanged();
    releaseElsewhere(std::move(old));
}
void FileBrowserModel::setRoot(bool root) {
    m_root = root;
    emit rootChanged();
}
void FileBrowserModel::setShowActions(bool show) {
    m_showActions = show;
    emit showActionsChanged();
}
void FileBrowserModel::setSelectSearchText(bool select) {
    m_selectSearchText = select;
    emit selectSearchTextChanged();
}

void FileBrowserModel::setSelectedFile(const FilePtr& file) {
    m_selectedFile = file;
    emit selectedFileChanged();
    // Runs even when the same file is assigned again, so a reselection starts a fresh read.
    selectedFileDidChange();
}

void FileBrowserModel::selectedFileDidChange() {
    // Reads for a selection that has moved on are cancelled; the folder whose first
    // entries are shown as the list is still wanted.
    m_reader.keepOnly({m_selectedFile, m_filesPartOf});
    // A null selection starts no load, and the details keep whatever they held.
    if (FilePtr file = m_selectedFile)
        loadDetails(file);
}

void FileBrowserModel::setSelectedDetail(const FilePtr& file) {
    m_selectedDetail = file;
    emit selectedDetailChanged();
    // Opening is queued, not called, so it runs after the current call (for example applyDetails)
    // has finished. A null file only clears the detail.
    if (file)
        QMetaObject::invokeMethod(
            this, [this, file] { openDetail(file); }, Qt::QueuedConnection);
}

FileList FileBrowserModel::sortedFoldersFirst(FileList files) {
    std::stable_sort(files.begin(), files.end(), [](const FilePtr& a, const FilePtr& b) {
        // A stable sort whose only key is folder before file keeps the order within each group:
        // [f1, d1, f2, d2] becomes [d1, d2, f1, f2].
        return a->isDirectory() && !b->isDirectory();
    });
    return files;
}

FileList FileBrowserModel::sortedByContents(FileList files, SortOption option) {
    // The :: prefix calls the free function of that name, not this static member.
    return ::sortedByContents(files, option);
}

FileList FileBrowserModel::sortedForResults(FileList files) const {
    // Results are reordered only for foldersFirst; any other option keeps the order given.
    if (m_searchSettings.wrappedValue().sortResults == SortOption::foldersFirst)
        return sortedFoldersFirst(std::move(files));
    return files;
}

FileList FileBrowserModel::sortedForContents(FileList files) const {
    return sortedByContents(std::move(files), m_fileSystemSettings.wrappedValue().sortContents);
}

FileList FileBrowserModel::sortedChildren(const FilePtr& folder) const {
    const SortOption order = m_fileSystemSettings.wrappedValue().sortContents;
    const FileList& children = folder->children();
    // A cached sort is reused only for the same live folder, the current order and the very same
    // children data (same data pointer and size). Replaced children miss the cache and are sorted
    // again.
    for (const SortedEntries& kept : m_sortedEntries)
        if (kept.folder.lock() == folder && kept.order == order &&
            kept.entries.constData() == children.constData() &&
            kept.entries.size() == children.size())
            return kept.sorted;
    return sortedForContents(children);
}

void FileBrowserModel::rememberSorted(const FilePtr& folder, SortOption order,
                                      const FileList& sorted) {
    // A few folders: the levels a walk down usually passes through.
    constexpr qsizetype kKept = 4;
    // Entries whose folder has been freed, and any older entry for this folder, are removed before
    // the new one goes in front.
    m_sortedEntries.removeIf([&](const SortedEntries& kept) {
        const FilePtr f = kept.folder.lock();
        return !f || f == folder;
    });
    m_sortedEntries.prepend({folder, folder->children(), order, sorted});
    // At most kKept entries remain; the oldest, at the back, go first.
    while (m_sortedEntries.size() > kKept)
        m_sortedEntries.removeLast();
}

void FileBrowserModel::setResults(const FileList& files, ResultType type) {
    // The searched text is taken from the current search text before anything else changes.
    setCurrentSearchedText(m_searchText);
    // The status counts the hits as given.
    setSearchStatus(SearchStatus::results(files.size()));
    setResultsList(sortedForResults(files));
    setResultType(type);
    // The shown list starts as the sorted results. Selecting its first entry starts that entry's
    // details read.
    setFiles(m_results);
    setDetails({});
    setSelectedFile(m_files.isEmpty() ? nullptr : m_files.first());
    setSelectedDetail(nullptr);
    setRoot(true);
    setShowActions(false);
}

void FileBrowserModel::appendResults(const FileList& batch) {
    FileList list = m_results;
    list.append(batch);
    // The whole list is resorted with the batch so that foldersFirst holds across batches. The
    // first entry is then reselected, which restarts its read.
    setResultsList(sortedForResults(std::move(list)));
    setFiles(m_results);
    setSelectedFile(m_files.isEmpty() ? nullptr : m_files.first());
}

void FileBrowserModel::resetResults(bool clearText, SearchStatus status) {
    // clearText empties both the typed and the searched text; otherwise both stay.
    if (clearText) {
        setSearchText({});
        setCurrentSearchedText({});
    }
    setSearchStatus(status);
    setResultsList({});
    setFiles({});
    setDetails({});
    setResultType(ResultType::search);
    // By now setFiles has cleared m_filesPartOf, so keepOnly receives no wanted folder.
    setSelectedFile(nullptr);
    setSelectedDetail(nullptr);
    setRoot(true);
    setShowActions(false);
}

bool FileBrowserModel::showsResults() const {
    // True while a results status is set, any text is typed, or any list is shown.
    return m_searchStatus.isResults() || !m_searchText.isEmpty() || !m_files.isEmpty();
}

QCoro::Task<> FileBrowserModel::loadDetails(FilePtr file) {
    const SortOption order = m_fileSystemSettings.wrappedValue().sortContents;
    // A folder is read with the current order, and the callback hands its contents to
    // applyDetails.
    if (file->isDirectory()) {
        m_reader.read(file, order, [this, file](const FolderReader::Contents& contents) {
            applyDetails(file, contents);
        });
    } else {
        // Nothing to read; still after the selection, as a folder's entries would be.
        QMetaObject::invokeMethod(
            this,
            [this, file] {
                // A plain file gets empty, complete contents, which empties the details and its
                // children and caches nothing.
                applyDetails(file, {{}, {}, true});
            },
            Qt::QueuedConnection);
    }
    co_return;
}

void FileBrowserModel::applyDetails(const FilePtr& folder, const FolderReader::Contents& contents) {
    // Contents may belong to the selection, to the folder partly shown as the list, or to both.
    const bool selected = m_selectedFile == folder;
    const bool shownAsFiles = m_filesPartOf == folder;
    if (!selected && !shownAsFiles)
        return; // the selection has moved on
    const SortOption order = m_fileSystemSettings.wrappedValue().sortContents;
    // A partial read updates only the details, marking them as this folder's first entries in this
    // order. The children and the cache wait for the complete read.
    if (!contents.complete) {
        if (selected) {
            setDetails(contents.sorted);
            m_detailsPartOf = folder;
            m_detailsOrder = order;
        }
        return;
    }
    // The complete entries become the folder's children, and the previous children are released
    // off the UI thread.
    FileList previous = folder->children();
    folder->setChildren(contents.entries);
    releaseElsewhere(std::move(previous));
    // An empty folder is not cached.
    if (!contents.entries.isEmpty())
        rememberSorted(folder, order, contents.sorted);
    if (shownAsFiles)
        setFiles(contents.sorted);
    if (selected) {
        setDetails(contents.sorted);
        m_detailsOrder = order;
        // m_detailsPartOf stays null after a complete read because setDetails reset it; the detail
        // selection is cleared.
        setSelectedDetail(nullptr);
    }
}

QCoro::Task<> FileBrowserModel::openDetail(FilePtr file) {
    const SortOption order = m_fileSystemSettings.wrappedValue().sortContents;
    const FilePtr partOf = m_detailsPartOf;
    // The details become the list. They are resorted unless their recorded order equals the
    // current one; an empty m_detailsOrder never equals it.
    setFiles(m_detailsOrder == order ? m_details : sortedForContents(m_details));
    // Opened before its folder was read to the end: the rest replaces the list when read.
    if (partOf && file->parent() == partOf)
        m_filesPartOf = partOf;
    // m_filesPartOf is set before this, so keepOnly still keeps the partial folder's read while
    // the opened file's own read starts.
    setSelectedFile(file);
    if (FilePtr parent = file->parent()) {
        // Inside a folder the search field shows the parent's path and root is false; a top-level
        // entry brings back the searched text.
        setSearchText(parent->displayPath());
        setRoot(false);
    } else {
        setSearchText(m_currentSearchedText);
        setRoot(true);
    }
    co_return;
}

void FileBrowserModel::enterFolder() {
    // Opens the first entry of the details through setSelectedDetail's queued open; empty details
    // do nothing.
    if (!m_details.isEmpty())
        setSelectedDetail(m_details.first());
}

void FileBrowserModel::goBack() {
    // With no selection, or from a top-level entry, everything is reset and the text cleared.
    const FilePtr parent = m_selectedFile ? m_selectedFile->parent() : nullptr;
    if (!parent) {
        resetResults(true, SearchStatus::noResults());
        return;
    }
    if (FilePtr grandParent = parent->parent()) {
        // The grandparent's children become the list, taken from the sort cache when it still
        // matches.
        setFiles(sortedChildren(grandParent));
        setSearchText(grandParent->displayPath());
        setRoot(false);
    } else {
        setFiles(m_results);
        setSearchText(m_currentSearchedText);
        setRoot(true);
    }
    // The folder being left becomes the selection, which reloads its details.
    setSelectedFile(parent);
}

void FileBrowserModel::selectNext() {
    if (!m_selectedFile)
        return;
    // A selection not found in the shown list (index -1) moves nothing.
    const qsizetype i = m_files.indexOf(m_selectedFile);
    if (i >= 0)
        setSelectedFile(m_files.at(std::min(i + 1, m_files.size() - 1)));
}

void FileBrowserModel::selectPrevious() {
    if (!m_selectedFile)
        return;
    const qsizetype i = m_files.indexOf(m_selectedFile);
    if (i >= 0)
        setSelectedFile(m_files.at(std::max<qsizetype>(i - 1, 0)));
}

void FileBrowserModel::fetchFavorites(std::function<void()> whenShown) {
    // On an error the message is printed and the current favourites stay as they are.
    auto fetched = context().fetchAs<Favorite>(Favorite::fetchRequest());
    if (fetched.error) {
        printLine(QStringLiteral("Error fetching favorites: ") + fetched.error->fullDescription());
        return;
    }
    m_favorites = fetched.value;
    emit favoritesChanged();
    // Files are reread only while favourites are the shown results; otherwise whenShown is dropped
    // without running.
    if (m_resultType != ResultType::favorites)
        return;
    QStringList paths;
    // Favourites without a path are skipped.
    for (const FavoritePtr& favorite : std::as_const(m_favorites))
        if (const auto path = favorite->path())
            paths << *path;
    showFavoriteFiles(paths, std::move(whenShown));
}

void FileBrowserModel::showFavoriteFiles(const QStringList& paths,
                                         std::function<void()> whenShown) {
    // Each call takes a new number, and only the latest one's result is shown.
    const int request = ++m_favoritesRequest;
    auto* watcher = new QFutureWatcher<FileList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, request, whenShown = std::move(whenShown)] {
                // The watcher is deleted later whether or not its result is used.
                watcher->deleteLater();
                // Dropped when a newer fetch has started or other results are shown.
                if (request != m_favoritesRequest || m_resultType != ResultType::favorites)
                    return;
                setResults(watcher->result(), ResultType::favorites);
                if (whenShown)
                    whenShown();
            });
    watcher->setFuture(QtConcurrent::run(&listingPool(), [paths] {
        const ListingJob job;
        FileList files;
        for (const QString& path : paths)
            if (FilePtr file = makeFile(FileUrl::fromPathText(path)))
                files << file;
        return files;
    }));
}

void FileBrowserModel::renumber(const FavoriteList& rows) {
    // Highest first: three rows get 2, 1 and 0 from top to bottom.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows.at(i)->setOrder(qint32(rows.size() - 1 - i));
}

void FileBrowserModel::toggleFavorite(const FilePtr& file) {
    if (!file)
        return;
    const auto found =
        std::find_if(m_favorites.begin(), m_favorites.end(), [&](const FavoritePtr& f) {
            const auto path = f->path();
            return path && *path == file->path();
        });
    const bool adding = found == m_favorites.end();
    if (adding) {
        FavoritePtr favorite = context().insert<Favorite>(Favorite::entityName);
        favorite->setPath(file->path());
        favorite->setType(file->isDirectory() ? QStringLiteral("folder") : QStringLiteral("file"));
        // The new favourite's order equals the current count, one above the top row's count − 1,
        // so it sorts first.
        favorite->setOrder(qint32(m_favorites.size()));
    } else {
        const FavoritePtr removed = *found;
        // The deleted row is removed from a copy, and the remaining rows are renumbered from count
        // − 1 down to 0.
        context().deleteObject(removed);
        FavoriteList rest = m_favorites;
        rest.removeAll(removed);
        renumber(rest);
    }
    // The favourites are refetched only when the save succeeds; that refetch may show the
    // favourite files again.
    if (saveFavorites(QStringLiteral("Error toggling favorite: "),
                      adding ? QStringLiteral("The favorite could not be added: ")
                             : QStringLiteral("The favorite could not be removed: ")))
        fetchFavorites();
}

// A failed save is rolled back by the store: the favourites stay as shown, and the
// panel says why nothing changed.
bool FileBrowserModel::saveFavorites(const QString& printed, const QString& shown) {
    // A save error is printed in full and shown as `shown` followed by its localized text; a
    // successful save clears any earlier message.
    if (auto error = context().save()) {
        printLine(printed + error->fullDescription());
        setFailureMessage(shown + error->localizedDescription());
        return false;
    }
    setFailureMessage({});
    return true;
}

void FileBrowserModel::moveFavorites(const QList<int>& sourceRows, int destination) {
    FavoriteList rows = m_favorites;
    QList<int> sources;
    // Rows out of range, and repeated rows, are ignored.
    for (int row : sourceRows)
        if (row >= 0 && row < rows.size() && !sources.contains(row))
            sources << row;
    std::sort(sources.begin(), sources.end());
    // The destination is clamped to 0..count, where count means the end.
    destination = std::clamp(destination, 0, int(rows.size()));

    FavoriteList moved;
    int before = 0; // moved rows that stood in front of the destination
    // Rows are taken from the highest index down so the lower indices stay valid. Each is
    // prepended, so `moved` keeps the rows' original order.
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        moved.prepend(rows.takeAt(*it));
        if (*it < destination)
            ++before;
    }
    // The destination moves left by the moved rows that stood before it. In [A,B,C,D], moving rows
    // 0 and 1 to 3 leaves [C,D] and at = 1, which gives [C,A,B,D].
    const int at = destination - before;
    for (qsizetype i = 0; i < moved.size(); ++i)
        rows.insert(at + i, moved.at(i));

    // The new positions are written into order from the top down, then saved and refetched as for
    // a toggle.
    renumber(rows);
    if (saveFavorites(QStringLiteral("Error reordering favorites: "),
                      QStringLiteral("The favorites could not be reordered: ")))
        fetchFavorites();
}
