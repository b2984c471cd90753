/*
 * Builds the home screen's rows from the context each time it needs them and draws them as a bold,
 * unselectable header for each non-empty category, followed by that category's rows, with
 * m_shownRows mirroring the list row by row. The selection flows both ways: clicks and arrow moves
 * set the shared AppActionSelection, and its changed signal, or any redraw, moves the highlight to
 * the row with the same id. Favourites first show what their stored path says. A read on the
 * listing pool then replaces them and redraws. Showing the screen refetches recent searches;
 * hiding it empties the list.
 */
#include "actions/AppActionsView.h"

#include "actions/ActionList.h"
#include "actions/ActionRowWidget.h"
#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/FinderResults.h"
#include "core/FolderListing.h"
#include "core/ListingPool.h"
#include "core/PathHelpers.h"
#include "core/PersistenceController.h"
#include "core/RecentSearchViewModel.h"
#include "core/RelativeDates.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "ui/Colors.h"
#include "ui/KeyboardHandlingViewModifier.h"
#include "ui/KeyboardMonitor.h"
#include "ui/NotificationNames.h"
#include "ui/TextStyles.h"
#include "ui/TypeToSearch.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHideEvent>
#include <QListWidget>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Clamps a 64-bit count into an int usable as a loop bound: -3 gives 0, and anything above the int
// maximum gives that maximum.
int nonNegative(qint64 count) {
    return int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

// The default favourite reader, run on a listing thread; it makes the file from the local path's
// URL.
FilePtr readFavoriteFile(const QString& path) {
    return makeFile(QUrl::fromLocalFile(path));
}

// Trailing slashes are dropped first, but a lone "/" is kept: "/a/b/" gives "b", a path with no
// slash comes back whole, and "/" gives an empty name.
QString lastComponent(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

AppActionsView::AppActionsView(const QString& id, ActionsContext context,
                               AppActionSelection& selectedAction, QWidget* parent)
    : QWidget(parent), m_id(id), m_context(std::move(context)), m_selectedAction(selectedAction),
      m_searchHistoryCount(m_context.settings.searchHistoryCount()),
      m_favoriteReader(readFavoriteFile) {
    // Made before the first reload, which reads its searches; m_recentSearchesFresh stops the
    // first showing from replacing it.
    makeRecentSearchViewModel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new ActionList(this);
    m_list->setAccessibleName(QStringLiteral("Home"));
    layout->addWidget(m_list);

    new KeyboardHandlingViewModifier(m_list, this);
    setFocusProxy(m_list);
    m_context.focusedArea.registerArea(m_list, FocusArea::results);

    connect(m_list, &QListWidget::itemSelectionChanged, this,
            &AppActionsView::userSelectionChanged);
    connect(m_list, &QListWidget::itemClicked, this, &AppActionsView::runItem);
    // A change in the favourites redraws at once from the stored paths, then rereads their files,
    // which redraws again when the read finishes.
    connect(&m_context.model, &FileBrowserModel::favoritesChanged, this, [this] {
        reload();
        readFavoriteFiles();
    });
    connect(&m_selectedAction, &AppActionSelection::changed, this, &AppActionsView::syncSelection);
    // A new history limit needs the recent searches fetched again, which onAppear does along with
    // a reread; any other setting only redraws and rereads.
    connect(&m_context.settings, &AppSettings::changed, this, [this] {
        const qint64 count = m_context.settings.searchHistoryCount();
        if (count != m_searchHistoryCount) {
            m_searchHistoryCount = count;
            onAppear();
        } else {
            reload();
            readFavoriteFiles(); // the number shown may have grown
        }
    });
    // The notification arrives whether or not this screen is showing, so only the visible one acts
    // on it.
    NotificationCenter::defaultCenter().addObserver(NotificationNames::searchBoxArrowUpKeyEvent,
                                                    this, [this] {
                                                        if (isVisible())
                                                            onSearchBoxArrowUp();
                                                    });
    // Key equivalents go to performShortcut, which runs the first row whose recorded shortcut
    // matches.
    KeyboardMonitor::shared().addKeyEquivalents(
        this, [this](const KeyEvent& event) { return performShortcut(event); });
    // Draws from what the models hold now; the favourites' files are first read by onAppear when
    // the screen is shown.
    reload();
}

AppActionsView::~AppActionsView() = default;

void AppActionsView::makeRecentSearchViewModel() {
    // A new one each time the screen comes up seeds the default searches into an empty store.
    m_recentSearches = std::make_unique<RecentSearchViewModel>(m_context.moc);
    connect(m_recentSearches.get(), &RecentSearchViewModel::fileSearchesChanged, this,
            &AppActionsView::reload);
}

void AppActionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system, such as a window being
    // restored, and are ignored here; only Qt's own visibility changes refresh the screen.
    if (event->spontaneous())
        return;
    m_hidden = false;
    // The model made with the screen has just read the store; later showings make a new one.
    if (!std::exchange(m_recentSearchesFresh, false))
        makeRecentSearchViewModel();
    onAppear();
}

void AppActionsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_hidden = true;
    // With m_hidden set, reload empties the list and the shown rows and returns before building
    // any.
    reload();
}

// Rows

QList<AppAction> AppActionsView::buildActions() const {
    QList<AppAction> rows;
    // An unset function counts as no update; the title ends with the new version, or with nothing
    // when none is known.
    if (m_context.updateAvailable && m_context.updateAvailable()) {
        const std::optional<QString> version =
            m_context.newVersion ? m_context.newVersion() : std::nullopt;
        rows << AppAction{QStringLiteral("appUpdate"),
                          QStringLiteral("Update to Brindlequay ") + version.value_or(QString()),
                          std::nullopt,
                          {QStringLiteral("square.and.arrow.down.fill"), Colors::green()},
                          AppActionCategory::appUpdate,
                          {},
                          std::nullopt,
                          [context = m_context] { startUpdateCheck(context); }};
    }

    const FavoriteList& favorites = m_context.model.favorites();
    // At most favoritesCount favourites are shown: with a limit of 5 and 8 favourites, favourites
    // 0 to 4 appear, and a negative limit shows none.
    const int shown =
        std::min(nonNegative(m_context.settings.favoritesCount()), int(favorites.size()));
    for (int i = 0; i < shown; ++i)
        rows << favoriteAction(*favorites[i]);
    // More... appears whenever the favourites outnumber the limit: 8 against 5 adds it, 5 against
    // 5 does not, and a negative limit adds it as soon as there is one favourite.
    if (favorites.size() > m_context.settings.favoritesCount())
        rows << AppAction{QStringLiteral("more_favorites"),
                          QStringLiteral("More..."),
                          std::nullopt,
                          {QStringLiteral("ellipsis.circle"), QColor()},
                          AppActionCategory::favorites,
                          {},
                          std::nullopt,
                          [context = m_context] { showAllFavorites(context); }};

    for (const FileSearchPtr& search : m_recentSearches->fileSearches())
        rows << recentSearchAction(search);

    // An unset hotkey function leaves both file-manager rows without a shortcut.
    const auto hotkey = [this](const QString& name) -> std::optional<KeyboardShortcut> {
        return m_context.hotkey ? m_context.hotkey(name) : std::nullopt;
    };
    // The two file-manager rows are always added, which keeps the row list from ever being empty;
    // the second row's hotkey name differs from its id.
    rows << AppAction{QStringLiteral("browseFinderWindows"),
                      QStringLiteral("File Manager Windows"),
                      std::nullopt,
                      {QStringLiteral("macwindow.on.rectangle.rtl"), QColor()},
                      AppActionCategory::finder,
                      {},
                      hotkey(QStringLiteral("browseFinderWindows")),
                      [context = m_context] { listFinderWindows(context); }};
    rows << AppAction{QStringLiteral("selectedFilesFromFinder"),
                      QStringLiteral("Selected Files from File Manager"),
                      std::nullopt,
                      {QStringLiteral("macwindow.and.cursorarrow"), QColor()},
                      AppActionCategory::finder,
                      {},
                      hotkey(QStringLiteral("loadSelectedFilesFromFinder")),
                      [context = m_context] { listFinderSelection(context); }};
    return rows;
}

QList<AppAction> AppActionsView::actionsInCategory(AppActionCategory category) const {
    QList<AppAction> rows;
    // Builds the whole row list and filters it, so each call costs a full rebuild.
    for (const AppAction& row : buildActions())
        if (row.category == category)
            rows << row;
    return rows;
}

void AppActionsView::setFavoriteReader(FavoriteReader reader) {
    // Each read copies the reader when it starts, so a change affects only later reads.
    m_favoriteReader = std::move(reader);
}

// The files of the favourites shown, read on the listing threads, so that one on a hung
// mount never holds the keys; a newer read's answer replaces an older one's.
void AppActionsView::readFavoriteFiles() {
    const FavoriteList& favorites = m_context.model.favorites();
    const int shown =
        std::min(nonNegative(m_context.settings.favoritesCount()), int(favorites.size()));
    QStringList paths;
    for (int i = 0; i < shown; ++i)
        paths << favorites[i]->path().value_or(QString());
    // Each read takes a new number, and a finished read that is no longer the latest is dropped:
    // with reads 3 and 4 in flight, only 4's result is kept, even if 3 finishes last.
    const quint64 read = ++m_favoriteReads;
    auto* watcher = new QFutureWatcher<QHash<QString, FilePtr>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, read] {
        // Deleted later because the watcher is still emitting finished while this runs.
        watcher->deleteLater();
        if (read != m_favoriteReads)
            return;
        // The result replaces the whole table, so favourites no longer shown lose their entries.
        m_favoriteFiles = watcher->result();
        reload();
    });
    // Only the paths and a copy of the reader go to the thread; the view's members are touched
    // only in the finished handler, back on the view's thread.
    watcher->setFuture(QtConcurrent::run(&listingPool(), [paths, reader = m_favoriteReader] {
        const ListingJob job;
        QHash<QString, FilePtr> files;
        for (const QString& path : paths)
            files.insert(path, reader(path));
        return files;
    }));
}

AppAction AppActionsView::favoriteAction(const Favorite& favorite) const {
    const QString path = favorite.path().value_or(QString());
    // Any stored type other than "file" is drawn as a folder.
    const bool folder = favorite.type() != QStringLiteral("file");
    // Until its file has been read, what the stored path says: its name and kind.
    const auto read = m_favoriteFiles.constFind(path);
    // A read that found nothing leaves a null file in the table; that row then has an empty title,
    // no second line, and an action that does nothing.
    const FilePtr file =
        read != m_favoriteFiles.cend()
            ? *read
            : File::make(lastComponent(path), path, folder, std::nullopt, std::nullopt);
    // A file's icon comes from its content type, which the path-only placeholder does not have; a
    // folder always gets the folder icon.
    const IconInfo icon = !folder
                              ? iconInfoForContentType(file ? file->contentType() : std::nullopt)
                              : IconInfo::folder();
    // The id comes from the favourite's object URI, so it is the same whether the row was built
    // from the stored path or from the read file.
    return AppAction{QStringLiteral("favorite_") + favorite.objectUri(),
                     file ? file->fileName() : QString(),
                     parentFolderDisplayPath(file),
                     icon,
                     AppActionCategory::favorites,
                     file,
                     std::nullopt,
                     [file] { openFile(file); }};
}

std::optional<QString> AppActionsView::parentFolderDisplayPath(const FilePtr& file) {
    if (!file)
        return std::nullopt;
    // The last component goes, whether or not a folder's path ends in "/".
    QString path = file->url().path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a/b/c/" loses its trailing slash and "/c" to give "/a/b"; "/x" has its slash at 0 and
    // gives "/".
    const QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    // A file at the root or directly in the home folder shows no second line; any other parent is
    // shown with the home folder abbreviated.
    if (parent == u"/" || parent == homeDirectoryPath())
        return std::nullopt;
    return abbreviateHome(parent);
}

AppAction AppActionsView::recentSearchAction(const FileSearchPtr& search) const {
    std::optional<QString> date;
    // A search without a date shows no second line; one with a date shows it relative to now.
    if (const std::optional<QDateTime> searchDate = search->searchDate())
        date = relativeDateFormatter().localizedString(*searchDate, QDateTime::currentDateTime());
    return AppAction{QStringLiteral("recentSearch_") + search->objectUri(),
                     search->searchText().value_or(QString()),
                     date,
                     {QStringLiteral("magnifyingglass"), QColor()},
                     AppActionCategory::recentSearches,
                     search,
                     std::nullopt,
                     [context = m_context, search] { runRecentSearch(context, search); }};
}

// Row actions: each captures a copy of the context, never the view, because the
// launcher keeps the selected row (and so its action) after the screen has gone.

namespace {

void focusResults(const ActionsContext& context) {
    context.focusedArea.setFocusedArea(FocusArea::results);
}

} // namespace

void AppActionsView::startUpdateCheck(const ActionsContext& context) {
    // An unset function makes the update row do nothing.
    if (context.checkForUpdates)
        context.checkForUpdates();
}

void AppActionsView::openFile(const FilePtr& file) {
    // A null file, such as a favourite that is gone, opens nothing.
    if (file)
        Workspace::openUrl(QUrl::fromLocalFile(file->path()));
}

void AppActionsView::showAllFavorites(const ActionsContext& context) {
    // Queued with the model as the receiver, so Qt drops the call if the model is destroyed first.
    QTimer::singleShot(0, &context.model, [context] {
        context.model.setResultType(ResultType::favorites);
        // The favourites' files are read off the UI thread: select once they are shown.
        context.model.fetchFavorites([context] {
            // Selects the file at position favoritesCount, the sixth when the limit is 5, only
            // when the list is that long; focus moves to the results either way.
            const qint64 n = context.settings.favoritesCount();
            const FileList& files = context.model.files();
            if (n >= 0 && n < files.size())
                context.model.setSelectedFile(files[n]);
            focusResults(context);
        });
    });
}

void AppActionsView::runRecentSearch(const ActionsContext& context, const FileSearchPtr& search) {
    const std::optional<QString> text = search->searchText();
    // A search without text is not run.
    if (!text)
        return;
    context.model.setSearchText(*text);
    // The search may end after the launcher has gone.
    const auto focus = [state = QPointer<FocusState>(&context.focusedArea)] {
        // The QPointer makes focusing a no-op once the focus state is gone; the same lambda is
        // passed as both callbacks.
        if (state)
            state->setFocusedArea(FocusArea::results);
    };
    // Falls back to the shared persistence controller's view context.
    ManagedObjectContext& moc =
        context.moc ? *context.moc : PersistenceController::shared().viewContext();
    // Recorded before the search starts, which may already deliver its first results.
    context.fileSearchService.recordSearch(*text, moc, context.settings.searchHistoryCount());
    context.fileSearchService.startSearch(*text, &context.model, focus, focus);
}

// Started from the event loop: emptying the list at once would otherwise redraw the
// screens inside the key or click that ran the row.
void AppActionsView::listFinderWindows(const ActionsContext& context) {
    QTimer::singleShot(0, &context.model, [context] {
        // The listed files are ignored; the callback only moves focus to the results.
        FinderResults::listWindows(context.finderManager, context.model,
                                   [context](const FileList&) { focusResults(context); });
    });
}

void AppActionsView::listFinderSelection(const ActionsContext& context) {
    QTimer::singleShot(0, &context.model, [context] {
        // Uses the same deferral and focus handling as listFinderWindows, for the file manager's
        // selected files.
        FinderResults::listSelection(context.finderManager, context.model,
                                     [context](const FileList&) { focusResults(context); });
    });
}

// Selection and keys

bool AppActionsView::isFirstActionSelected() const {
    // Compares ids, so a kept copy from an earlier build still counts as the first row when the
    // rebuilt first row has the same id.
    const QList<AppAction> rows = buildActions();
    return !rows.isEmpty() && m_selectedAction.value() &&
           m_selectedAction.value()->id == rows[0].id;
}

void AppActionsView::onAppear() {
    // Fetches at most the configured number of recent searches; their change also redraws through
    // fileSearchesChanged.
    m_recentSearches->fetchRecentSearches(m_context.settings.searchHistoryCount());
    // A kept selection survives the screen reappearing. Only when there is none is the first row
    // chosen, which is the update row whenever one is offered.
    if (!m_selectedAction.value())
        m_selectedAction.setValue(buildActions().value(0));
    reload();
    readFavoriteFiles();
}

void AppActionsView::onSearchBoxArrowUp() {
    // Up pressed in the search field moves focus into the list, unless the first row is already
    // selected.
    if (!isFirstActionSelected())
        m_context.focusedArea.setFocusedArea(FocusArea::results);
}

std::optional<KeyEvent> AppActionsView::handleKeyEvent(const KeyEvent& event) {
    const bool plain = event.modifiers() == 0;
    // Return with no kept row is passed on unhandled; with one, its action runs even when the list
    // shows no highlight for it.
    if (plain && event.isReturn()) {
        if (const std::optional<AppAction> selected = m_selectedAction.value()) {
            selected->action();
            return std::nullopt;
        }
        return event;
    }
    // Up on the first row hands focus back to the search field.
    if (plain && event.keyCode == KeyEvent::UpArrow && isFirstActionSelected()) {
        m_context.focusedArea.setFocusedArea(FocusArea::search);
        return std::nullopt;
    }
    // The list would take a letter as a jump to a row, or drop it when no row is selected.
    return typeToSearch(event, m_context.model, m_context.focusedArea, m_context.fileSearchService);
}

bool AppActionsView::performShortcut(const KeyEvent& event) {
    // The rows are rebuilt for every key equivalent; the first matching row in list order runs,
    // and returning true consumes the key.
    for (const AppAction& row : buildActions())
        if (row.shortcut && row.shortcut->matches(event)) {
            row.action();
            return true;
        }
    return false;
}

void AppActionsView::reload() {
    // Blocks the list's signals so that clearing and refilling never reach userSelectionChanged
    // and overwrite the kept selection.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    m_shownRows.clear();
    if (m_hidden)
        return;
    const QList<AppAction> rows = buildActions();
    // Sections follow allAppActionCategories rather than the order buildActions produced, and an
    // empty category gets no header.
    for (AppActionCategory category : allAppActionCategories()) {
        QList<AppAction> inCategory;
        for (const AppAction& row : rows)
            if (row.category == category)
                inCategory << row;
        if (inCategory.isEmpty())
            continue;
        auto* header = new QListWidgetItem(sectionTitle(category), m_list);
        // No flags leaves the header neither enabled nor selectable.
        header->setFlags(Qt::NoItemFlags);
        QFont font = TextStyles::font(TextStyle::Subheadline);
        font.setWeight(QFont::DemiBold);
        header->setFont(font);
        header->setSizeHint(QSize(0, kHeaderHeight));
        // Each header gets an empty entry, which keeps m_shownRows aligned index by index with the
        // list rows.
        m_shownRows << std::nullopt;
        for (const AppAction& row : inCategory) {
            auto* item = new QListWidgetItem(m_list);
            auto* widget = new ActionRowWidget({row.icon.symbolName, row.icon.color, 0, row.title,
                                                row.secondaryTitle, row.shortcut, kRowPadding});
            widget->describe(item);
            // No width of its own: a list is as wide as its widest row, and every row takes the
            // list's width, so one long title would push every row's right side out of sight.
            item->setSizeHint(QSize(0, widget->sizeHint().height()));
            m_list->setItemWidget(item, widget);
            m_shownRows << row;
        }
    }
    // Puts the highlight back on the rebuilt row that carries the kept id.
    syncSelection();
}

void AppActionsView::syncSelection() {
    const QSignalBlocker blocker(m_list);
    const std::optional<AppAction>& selected = m_selectedAction.value();
    for (int i = 0; i < m_shownRows.size(); ++i) {
        // Matches by id and skips headers.
        if (m_shownRows[i] && selected && *m_shownRows[i] == *selected) {
            m_list->setCurrentRow(i);
            // The rebuilt row (same id) replaces the kept copy without announcing a change.
            m_selectedAction.setValue(m_shownRows[i]);
            return;
        }
    }
    // When the kept row is not drawn, the highlight goes but the kept value stays, so a later
    // redraw that shows the row highlights it again.
    m_list->clearSelection();
}

void AppActionsView::userSelectionChanged() {
    const int row = m_list->currentRow();
    // Ignores headers, out-of-range rows and a current item that has just been deselected, so
    // losing the highlight never clears the kept row.
    if (row >= 0 && row < m_shownRows.size() && m_shownRows[row] &&
        m_list->currentItem()->isSelected())
        m_selectedAction.setValue(m_shownRows[row]);
}

void AppActionsView::runItem(QListWidgetItem* item) {
    const int row = m_list->row(item);
    // A click on a header, or outside the rows, does nothing.
    if (row < 0 || row >= m_shownRows.size() || !m_shownRows[row])
        return;
    // Copied out because the queued call may run after reload has replaced m_shownRows.
    const AppAction action = *m_shownRows[row];
    m_selectedAction.setValue(action);
    // Run after the click: the row's work may redraw the list, deleting the clicked row.
    QMetaObject::invokeMethod(
        this, [action] { action.action(); }, Qt::QueuedConnection);
}
