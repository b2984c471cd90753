#include "core/FileBrowserModel.h"

#include "core/PathHelpers.h"
#include "core/PersistenceController.h"
#include "platform/FileUrl.h"
#include "platform/Log.h"
#include "platform/NaturalOrder.h"

#include <algorithm>

FileBrowserModel::FileBrowserModel(ManagedObjectContext* context, QObject* parent)
    : QObject(parent),
      m_context(context ? context : &PersistenceController::shared().viewContext()) {
    fetchFavorites();
}

// Published fields announce every assignment, as bindings expect.
void FileBrowserModel::setSearchText(const QString& text) {
    m_searchText = text;
    emit searchTextChanged();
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
    m_results = results;
    emit resultsChanged();
}
void FileBrowserModel::setResultType(ResultType type) {
    m_resultType = type;
    emit resultTypeChanged();
}
void FileBrowserModel::setFiles(const FileList& files) {
    m_files = files;
    emit filesChanged();
}
void FileBrowserModel::setDetails(const FileList& details) {
    m_details = details;
    emit detailsChanged();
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
    selectedFileDidChange();
}

void FileBrowserModel::selectedFileDidChange() {
    // Queued calls on one object run in the order posted, so the last selection's
    // listing is the one that stays.
    if (FilePtr file = m_selectedFile)
        QMetaObject::invokeMethod(
            this, [this, file] { loadDetails(file); }, Qt::QueuedConnection);
}

void FileBrowserModel::setSelectedDetail(const FilePtr& file) {
    m_selectedDetail = file;
    emit selectedDetailChanged();
    if (file)
        QMetaObject::invokeMethod(
            this, [this, file] { openDetail(file); }, Qt::QueuedConnection);
}

FileList FileBrowserModel::sortedFoldersFirst(FileList files) {
    std::stable_sort(files.begin(), files.end(), [](const FilePtr& a, const FilePtr& b) {
        return a->isDirectory() && !b->isDirectory();
    });
    return files;
}

FileList FileBrowserModel::sortedByContents(FileList files, SortOption option) {
    auto byName = [](const FilePtr& a, const FilePtr& b) {
        return naturalLess(a->fileName(), b->fileName());
    };
    if (option == SortOption::name) {
        std::stable_sort(files.begin(), files.end(), byName);
    } else if (option == SortOption::kind) {
        std::stable_sort(files.begin(), files.end(), [&](const FilePtr& a, const FilePtr& b) {
            if (a->isDirectory() != b->isDirectory())
                return a->isDirectory();
            const auto& ta = a->contentType();
            const auto& tb = b->contentType();
            // Different types with the same description compare equal.
            if (ta && tb && !(*ta == *tb))
                return ta->description() < tb->description();
            return byName(a, b);
        });
    }
    return files;
}

FileList FileBrowserModel::sortedForResults(FileList files) const {
    if (m_searchSettings.wrappedValue().sortResults == SortOption::foldersFirst)
        return sortedFoldersFirst(std::move(files));
    return files;
}

FileList FileBrowserModel::sortedForContents(FileList files) const {
    return sortedByContents(std::move(files), m_fileSystemSettings.wrappedValue().sortContents);
}

void FileBrowserModel::setResults(const FileList& files, ResultType type) {
    setCurrentSearchedText(m_searchText);
    setSearchStatus(SearchStatus::results(files.size()));
    setResultsList(sortedForResults(files));
    setResultType(type);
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
    setResultsList(sortedForResults(std::move(list)));
    setFiles(m_results);
    setSelectedFile(m_files.isEmpty() ? nullptr : m_files.first());
}

void FileBrowserModel::resetResults(bool clearText, SearchStatus status) {
    if (clearText) {
        setSearchText({});
        setCurrentSearchedText({});
    }
    setSearchStatus(status);
    setResultsList({});
    setFiles({});
    setDetails({});
    setResultType(ResultType::search);
    setSelectedFile(nullptr);
    setSelectedDetail(nullptr);
    setRoot(true);
    setShowActions(false);
}

bool FileBrowserModel::showsResults() const {
    return m_searchStatus.isResults() || !m_searchText.isEmpty() || !m_files.isEmpty();
}

QCoro::Task<> FileBrowserModel::loadDetails(FilePtr file) {
    FileList entries;
    if (file->isDirectory())
        entries = listDirectory(FileUrl::fromPath(file->path(), true), file);
    file->setChildren(entries);
    setDetails(sortedForContents(std::move(entries)));
    setSelectedDetail(nullptr);
    co_return;
}

QCoro::Task<> FileBrowserModel::openDetail(FilePtr file) {
    setFiles(sortedForContents(m_details));
    setSelectedFile(file);
    if (FilePtr parent = file->parent()) {
        setSearchText(parent->displayPath());
        setRoot(false);
    } else {
        setSearchText(m_currentSearchedText);
        setRoot(true);
    }
    co_return;
}

void FileBrowserModel::enterFolder() {
    if (!m_details.isEmpty())
        setSelectedDetail(m_details.first());
}

void FileBrowserModel::goBack() {
    const FilePtr parent = m_selectedFile ? m_selectedFile->parent() : nullptr;
    if (!parent) {
        resetResults(true, SearchStatus::noResults());
        return;
    }
    if (FilePtr grandParent = parent->parent()) {
        setFiles(sortedForContents(grandParent->children()));
        setSearchText(grandParent->displayPath());
        setRoot(false);
    } else {
        setFiles(m_results);
        setSearchText(m_currentSearchedText);
        setRoot(true);
    }
    setSelectedFile(parent);
}

void FileBrowserModel::selectNext() {
    if (!m_selectedFile)
        return;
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

void FileBrowserModel::fetchFavorites() {
    auto fetched = context().fetchAs<Favorite>(Favorite::fetchRequest());
    if (fetched.error) {
        printLine(QStringLiteral("Error fetching favorites: ") + fetched.error->fullDescription());
        return;
    }
    m_favorites = fetched.value;
    emit favoritesChanged();
    if (m_resultType != ResultType::favorites)
        return;
    FileList files;
    for (const FavoritePtr& favorite : std::as_const(m_favorites)) {
        const auto path = favorite->path();
        if (!path)
            continue;
        if (FilePtr file = makeFile(FileUrl::fromPathText(*path)))
            files << file;
    }
    setResults(files, ResultType::favorites);
}

void FileBrowserModel::renumber(const FavoriteList& rows) {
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
    if (found == m_favorites.end()) {
        FavoritePtr favorite = context().insert<Favorite>(Favorite::entityName);
        favorite->setPath(file->path());
        favorite->setType(file->isDirectory() ? QStringLiteral("folder") : QStringLiteral("file"));
        favorite->setOrder(qint32(m_favorites.size()));
    } else {
        const FavoritePtr removed = *found;
        context().deleteObject(removed);
        FavoriteList rest = m_favorites;
        rest.removeAll(removed);
        renumber(rest);
    }
    if (auto error = context().save()) {
        printLine(QStringLiteral("Error toggling favorite: ") + error->fullDescription());
        return;
    }
    fetchFavorites();
}

void FileBrowserModel::moveFavorites(const QList<int>& sourceRows, int destination) {
    FavoriteList rows = m_favorites;
    QList<int> sources;
    for (int row : sourceRows)
        if (row >= 0 && row < rows.size() && !sources.contains(row))
            sources << row;
    std::sort(sources.begin(), sources.end());
    destination = std::clamp(destination, 0, int(rows.size()));

    FavoriteList moved;
    int before = 0; // moved rows that stood in front of the destination
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        moved.prepend(rows.takeAt(*it));
        if (*it < destination)
            ++before;
    }
    const int at = destination - before;
    for (qsizetype i = 0; i < moved.size(); ++i)
        rows.insert(at + i, moved.at(i));

    renumber(rows);
    if (auto error = context().save()) {
        printLine(QStringLiteral("Error reordering favorites: ") + error->fullDescription());
        return;
    }
    fetchFavorites();
}
