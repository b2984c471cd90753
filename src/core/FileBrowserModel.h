#pragma once

#include "core/CodableAppStorage.h"
#include "core/Favorite.h"
#include "core/File.h"
#include "core/FolderReader.h"
#include "core/SearchStatus.h"
#include "core/SettingsRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <functional>

class ManagedObjectContext;

// The launcher panel's search-and-browse state: the search text, the state of the
// last search, the list shown, the selection, the selected folder's entries, the way
// back up through entered folders, and the favourites. Main thread only.
class FileBrowserModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString currentSearchedText READ currentSearchedText WRITE setCurrentSearchedText
                   NOTIFY currentSearchedTextChanged)
    Q_PROPERTY(SearchStatus searchStatus READ searchStatus WRITE setSearchStatus NOTIFY
                   searchStatusChanged)
    Q_PROPERTY(FileList results READ results WRITE setResultsList NOTIFY resultsChanged)
    Q_PROPERTY(ResultType resultType READ resultType WRITE setResultType NOTIFY resultTypeChanged)
    Q_PROPERTY(FileList files READ files WRITE setFiles NOTIFY filesChanged)
    Q_PROPERTY(FileList details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(
        FilePtr selectedFile READ selectedFile WRITE setSelectedFile NOTIFY selectedFileChanged)
    Q_PROPERTY(FilePtr selectedDetail READ selectedDetail WRITE setSelectedDetail NOTIFY
                   selectedDetailChanged)
    Q_PROPERTY(bool root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(bool showActions READ showActions WRITE setShowActions NOTIFY showActionsChanged)
    Q_PROPERTY(bool selectSearchText READ selectSearchText WRITE setSelectSearchText NOTIFY
                   selectSearchTextChanged)
    Q_PROPERTY(FavoriteList favorites READ favorites NOTIFY favoritesChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage WRITE setFailureMessage NOTIFY
                   failureMessageChanged)

public:
    // Favourites live in `context`.
    explicit FileBrowserModel(ManagedObjectContext& context, QObject* parent = nullptr);

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const QString& currentSearchedText() const { return m_currentSearchedText; }
    void setCurrentSearchedText(const QString& text);
    SearchStatus searchStatus() const { return m_searchStatus; }
    void setSearchStatus(SearchStatus status);
    const FileList& results() const { return m_results; }
    void setResultsList(const FileList& results);
    ResultType resultType() const { return m_resultType; }
    void setResultType(ResultType type);
    const FileList& files() const { return m_files; }
    void setFiles(const FileList& files);
    const FileList& details() const { return m_details; }
    void setDetails(const FileList& details);
    // Assigning a file (even the same one) starts the listing of its entries on the
    // listing threads; `details` follows when it is read (first entries of a long folder
    // early, then all of them), and only while the file is still the selection.
    const FilePtr& selectedFile() const { return m_selectedFile; }
    void setSelectedFile(const FilePtr& file);
    // Assigning a file queues opening it as the shown list.
    const FilePtr& selectedDetail() const { return m_selectedDetail; }
    void setSelectedDetail(const FilePtr& file);
    bool root() const { return m_root; }
    void setRoot(bool root);
    bool showActions() const { return m_showActions; }
    void setShowActions(bool show);
    bool selectSearchText() const { return m_selectSearchText; }
    void setSelectSearchText(bool select);
    const FavoriteList& favorites() const { return m_favorites; }

    // Shows a list as the results: the one way to do so.
    void setResults(const FileList& files, ResultType type);
    // Adds one batch of search hits to the shown results.
    void appendResults(const FileList& batch);
    // Empties every list and selection and sets the status.
    void resetResults(bool clearText, SearchStatus status);
    bool showsResults() const;

    void enterFolder();
    void goBack();
    void selectNext();
    void selectPrevious();
    // Queues the details load for the current selection, as assigning it does.
    void selectedFileDidChange();

    // Starts listing the file's entries into `details` (see `selectedFile`).
    QCoro::Task<> loadDetails(FilePtr file);
    QCoro::Task<> openDetail(FilePtr file);

    // Shown as the list, the favourites' files are read on the listing threads and
    // appear when read, unless other results have been shown since; `whenShown` runs
    // right after they appear (never when they do not).
    void fetchFavorites(std::function<void()> whenShown = {});
    void toggleFavorite(const FilePtr& file);
    // Moves the rows at `sourceRows` in front of the row at `destination` (a position
    // in the list before the move; its length puts them at the end).
    void moveFavorites(const QList<int>& sourceRows, int destination);

    // What the last change the user asked for could not do, in one line the panel
    // shows; empty when the last one went through. A new search text clears it.
    const QString& failureMessage() const { return m_failureMessage; }
    void setFailureMessage(const QString& message);

    // The folder orders of the settings, on a copy.
    static FileList sortedFoldersFirst(FileList files);
    static FileList sortedByContents(FileList files, SortOption option);

    // Where the folders are read; tests put a slow lister in it.
    FolderReader& folderReader() { return m_reader; }

signals:
    void searchTextChanged();
    void currentSearchedTextChanged();
    void searchStatusChanged();
    void resultsChanged();
    void resultTypeChanged();
    void filesChanged();
    void detailsChanged();
    void selectedFileChanged();
    void selectedDetailChanged();
    void rootChanged();
    void showActionsChanged();
    void selectSearchTextChanged();
    void favoritesChanged();
    void failureMessageChanged();

private:
    // A folder's entries in one contents order, kept so that showing them again (going
    // back, opening a detail) needs no sort on the UI thread.
    struct SortedEntries {
        std::weak_ptr<File> folder;
        FileList entries;
        SortOption order;
        FileList sorted;
    };

    FileList sortedForResults(FileList files) const;
    FileList sortedForContents(FileList files) const;
    FileList sortedChildren(const FilePtr& folder) const;
    void rememberSorted(const FilePtr& folder, SortOption order, const FileList& sorted);
    void applyDetails(const FilePtr& folder, const FolderReader::Contents& contents);
    void showFavoriteFiles(const QStringList& paths, std::function<void()> whenShown);
    void renumber(const FavoriteList& rows);
    bool saveFavorites(const QString& printed, const QString& shown);
    ManagedObjectContext& context() const { return *m_context; }

    CodableAppStorage<SearchSettingsData> m_searchSettings;
    CodableAppStorage<FileSystemSettingsData> m_fileSystemSettings;
    ManagedObjectContext* m_context;

    QString m_searchText;
    QString m_currentSearchedText;
    SearchStatus m_searchStatus;
    FileList m_results;
    ResultType m_resultType = ResultType::search;
    FileList m_files;
    FileList m_details;
    FilePtr m_selectedFile;
    FilePtr m_selectedDetail;
    bool m_root = true;
    bool m_showActions = false;
    bool m_selectSearchText = false;
    FavoriteList m_favorites;
    QString m_failureMessage;

    FolderReader m_reader;
    // The folder whose first entries `details` holds while the rest is read.
    FilePtr m_detailsPartOf;
    // The folder whose first entries `files` shows (a detail opened early); its read
    // stays wanted until the whole list replaces them.
    FilePtr m_filesPartOf;
    // The order `details` was sorted in, when it came from a read.
    std::optional<SortOption> m_detailsOrder;
    QList<SortedEntries> m_sortedEntries;
    int m_favoritesRequest = 0;
};
