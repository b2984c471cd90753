#pragma once

#include "actions/ActionsContext.h"
#include "actions/AppAction.h"
#include "core/SearchStatus.h"
#include "ui/KeyboardHandling.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QListWidget;
class QListWidgetItem;
class RecentSearchViewModel;
class Favorite;

// The home screen: the launcher's list while the query is empty. Its rows (an update,
// favourites, recent searches, the file-manager entries) are built from what the models
// already hold, without touching the disk, and shown in titled sections; the selected
// row lives in the launcher's `AppActionSelection`, kept by id across rebuilds. The
// favourites' files are read on the listing threads when the favourites change and when
// the screen comes up; until then a favourite shows what its stored path tells.
class AppActionsView : public QWidget, public KeyboardHandling {
    Q_OBJECT
public:
    static constexpr int kRowPadding = 8;
    static constexpr int kHeaderHeight = 26;

    AppActionsView(const QString& id, ActionsContext context, AppActionSelection& selectedAction,
                   QWidget* parent = nullptr);
    ~AppActionsView() override;

    QString id() const override { return m_id; }
    std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) override;

    // How a favourite's file is read (on a listing thread): the seam that lets tests
    // make the disk slow. Reads the real disk by default.
    using FavoriteReader = std::function<FilePtr(const QString& path)>;
    void setFavoriteReader(FavoriteReader reader);

    // The rows, in list order; never empty.
    QList<AppAction> buildActions() const;
    QList<AppAction> actionsInCategory(AppActionCategory category) const;
    AppAction favoriteAction(const Favorite& favorite) const;
    AppAction recentSearchAction(const FileSearchPtr& search) const;
    static std::optional<QString> parentFolderDisplayPath(const FilePtr& file);

    bool isFirstActionSelected() const;
    // The refresh made when the screen comes up and when the history limit changes.
    void onAppear();
    void onSearchBoxArrowUp();

    QListWidget* list() const { return m_list; }

public slots:
    // Draws the rows again; the launcher calls it when the update state or a recorded
    // hotkey changes. While the screen is hidden it holds no rows.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    // Drops the rows: a screen reader would still find them, and the next showing builds
    // them afresh anyway.
    void hideEvent(QHideEvent* event) override;

private:
    static void startUpdateCheck(const ActionsContext& context);
    static void openFile(const FilePtr& file);
    static void showAllFavorites(const ActionsContext& context);
    static void runRecentSearch(const ActionsContext& context, const FileSearchPtr& search);
    static void listFinderWindows(const ActionsContext& context);
    static void listFinderSelection(const ActionsContext& context);

    void syncSelection();
    void userSelectionChanged();
    void runItem(QListWidgetItem* item);
    void makeRecentSearchViewModel();
    void readFavoriteFiles();
    bool performShortcut(const KeyEvent& event);

    QString m_id;
    ActionsContext m_context;
    AppActionSelection& m_selectedAction;
    std::unique_ptr<RecentSearchViewModel> m_recentSearches;
    QListWidget* m_list;
    // The rows drawn last, by list row; none for the section headers.
    QList<std::optional<AppAction>> m_shownRows;
    qint64 m_searchHistoryCount;
    // The favourites' files as last read, by stored path; null for one that is gone.
    QHash<QString, FilePtr> m_favoriteFiles;
    FavoriteReader m_favoriteReader;
    quint64 m_favoriteReads = 0;
    // The recent-search model made at construction has not been shown yet.
    bool m_recentSearchesFresh = true;
    bool m_hidden = false;
};
