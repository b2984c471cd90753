/*
 * Builds the panel's two-column browser: the result list on the left and, on the right, a stack
 * showing nothing, the selected folder's entries, or the selected file's details. FileBrowserModel
 * owns the state; the view mirrors files, selection, details and result type from its signals and
 * writes user choices back. m_syncing marks the view's own writes, so selection signals they cause
 * are not sent back to the model. Key events run through preview keys, then browsing or list keys,
 * then type-to-search, each stage consuming the event or passing it on.
 */
#include "launcher/FileBrowserView.h"

#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/FinderResults.h"
#include "core/PreviewPanelManager.h"
#include "launcher/FileDetailsView.h"
#include "launcher/FileListModel.h"
#include "launcher/FileRowDelegate.h"
#include "launcher/SelectedFileKeys.h"
#include "launcher/ThemeBackgroundModifier.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "ui/Colors.h"
#include "ui/CurrentRowFollowsFocus.h"
#include "ui/FocusState.h"
#include "ui/KeyboardHandlingViewModifier.h"
#include "ui/Metrics.h"
#include "ui/NotificationNames.h"
#include "ui/QuickLook.h"
#include "ui/TextStyles.h"
#include "ui/TypeToSearch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

// The Copy shortcut is taken here and reported through copyRequested instead of the list's default
// copy; other keys go on to QListView.
void FileListView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void FileListView::startDrag(Qt::DropActions supportedActions) {
    // Drags may use only the actions both the caller and FileListModel::kDragActions allow.
    QListView::startDrag(supportedActions & FileListModel::kDragActions);
}

namespace {

// Shared setup for the result list and the folder-entries list: single selection, uniform rows,
// middle elision, drag-only, no frame, and a CurrentRowFollowsFocus attached.
void configureList(QListView* list) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setFrameShape(QFrame::NoFrame);
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setDefaultDropAction(Qt::CopyAction);
    list->viewport()->setAutoFillBackground(false);
    new CurrentRowFollowsFocus(list);
}

} // namespace

// Builds the widgets first, then connects signals, then syncs once from the model, so the view
// starts matching the model's current state without waiting for a change signal.
FileBrowserView::FileBrowserView(FileBrowserModel& model, FocusState& focus,
                                 LauncherEnvironment environment, QWidget* parent)
    : QWidget(parent), m_model(model), m_focus(focus), m_environment(std::move(environment)) {
    setObjectName(id());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    m_list = new FileListView(m_splitter);
    m_list->setObjectName(QStringLiteral("resultList"));
    // Each list has its own FileListModel; both are owned by this view.
    m_listModel = new FileListModel(this);
    m_delegate = new FileRowDelegate(*m_listModel, this);
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(m_delegate);
    configureList(m_list);
    m_list->setMinimumWidth(kSidebarMinWidth);
    m_list->setMaximumWidth(kSidebarMaxWidth);
    m_list->setAccessibleName(QStringLiteral("Results"));
    new ThemeBackgroundModifier(m_list, kListBackgroundOpacity);

    m_detailStack = new QStackedWidget(m_splitter);
    m_emptyDetail = new QWidget(m_detailStack);
    m_detailList = new QListView(m_detailStack);
    m_detailList->setObjectName(QStringLiteral("detailList"));
    m_detailModel = new FileListModel(this);
    auto* detailDelegate = new FileRowDelegate(*m_detailModel, this);
    // Folder entries all share one parent folder, so their rows leave the path out.
    detailDelegate->setShowsPaths(false);
    m_detailList->setModel(m_detailModel);
    m_detailList->setItemDelegate(detailDelegate);
    configureList(m_detailList);
    // The keyboard stays on the left; the entries are chosen with the mouse.
    m_detailList->setFocusPolicy(Qt::NoFocus);
    m_detailsView = new FileDetailsView(m_detailStack);
    m_detailStack->addWidget(m_emptyDetail);
    m_detailStack->addWidget(m_detailList);
    m_detailStack->addWidget(m_detailsView);
    // Extra width goes to the detail column; the result list keeps its size within its minimum and
    // maximum widths.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kSidebarIdealWidth, kSidebarIdealWidth * 2});

    // An empty list says why it is empty.
    m_emptyText = new QLabel(m_list->viewport());
    m_emptyText->setObjectName(QStringLiteral("emptyListText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setFont(TextStyles::font(TextStyle::Body));
    // The layout is set on the viewport so the empty text stays centred over the list.
    auto* emptyLayout = new QVBoxLayout(m_list->viewport());
    emptyLayout->setContentsMargins(Metrics::kPadding, 0, Metrics::kPadding, 0);
    emptyLayout->addWidget(m_emptyText, 0, Qt::AlignCenter);

    connect(m_list, &FileListView::copyRequested, this, &FileBrowserView::copyItems);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Changes the view makes itself set m_syncing and are ignored here; a user's move
                // selects that row's file in the model.
                if (!m_syncing && current.isValid())
                    m_model.setSelectedFile(m_listModel->fileAt(current.row()));
            });
    connect(m_detailList, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!m_syncing)
            m_model.setSelectedDetail(m_detailModel->fileAt(index.row()));
    });
    // A reorder dropped on the result list is handed to the model as favorite moves.
    connect(m_listModel, &FileListModel::moveRequested, this,
            [this](const QList<int>& rows, int destination) {
                m_model.moveFavorites(rows, destination);
            });

    connect(&m_model, &FileBrowserModel::filesChanged, this, &FileBrowserView::syncFiles);
    connect(&m_model, &FileBrowserModel::searchStatusChanged, this,
            &FileBrowserView::syncEmptyText);
    // A zero-interval single-shot timer: several selection changes in one pass of the event loop
    // restart it and lead to one syncDetailColumn afterwards.
    m_detailColumnUpdate.setSingleShot(true);
    m_detailColumnUpdate.setInterval(0);
    connect(&m_detailColumnUpdate, &QTimer::timeout, this, &FileBrowserView::syncDetailColumn);
    connect(&m_model, &FileBrowserModel::selectedFileChanged, this, [this] {
        syncSelection();
        m_detailColumnUpdate.start();
    });
    connect(&m_model, &FileBrowserModel::detailsChanged, this, &FileBrowserView::syncDetails);
    connect(&m_model, &FileBrowserModel::selectedDetailChanged, this,
            &FileBrowserView::syncSelectedDetail);
    connect(&m_model, &FileBrowserModel::rootChanged, this, [this] {
        // Paths are shown in the result list only while the model is at its root.
        m_delegate->setShowsPaths(m_model.root());
        m_list->viewport()->update();
    });
    connect(&m_model, &FileBrowserModel::resultTypeChanged, this, [this] {
        syncResultType();
        syncEmptyText();
    });
    NotificationCenter::defaultCenter().addObserver(NotificationNames::searchBoxArrowUpKeyEvent,
                                                    this, [this] { searchBoxArrowUp(); });

    m_focus.registerArea(m_list, FocusArea::results);
    new KeyboardHandlingViewModifier(this, this);

    // Initial state, in this order so the delegate, colours and drag mode are set before the first
    // rows are shown.
    m_delegate->setShowsPaths(m_model.root());
    applyEmptyTextColor();
    syncResultType();
    syncFiles();
    syncDetailColumn();
}

QWidget* FileBrowserView::detailColumn() const {
    return m_detailStack->currentWidget();
}

void FileBrowserView::syncFiles() {
    // Replacing the rows can move the current index; m_syncing keeps that from being sent back as
    // a new selection, and syncSelection then restores the model's own.
    m_syncing = true;
    m_listModel->setFiles(m_model.files());
    m_syncing = false;
    syncSelection();
    syncEmptyText();
}

QString FileBrowserView::emptyText() const {
    // Text shows only for an empty list whose search status is results; a file-manager result type
    // shows the manager's last error in place of "No Results" when there is one.
    if (!m_model.files().isEmpty() || !m_model.searchStatus().isResults())
        return {};
    const ResultType type = m_model.resultType();
    const bool fromFileManager =
        type == ResultType::selectedFilesFromFinder || type == ResultType::browseFinderWindows;
    if (fromFileManager && m_environment.finderManager && m_environment.finderManager->lastError())
        return *m_environment.finderManager->lastError();
    return QStringLiteral("No Results");
}

void FileBrowserView::syncEmptyText() {
    const QString text = emptyText();
    m_emptyText->setText(text);
    m_emptyText->setVisible(!text.isEmpty());
}

void FileBrowserView::syncSelection() {
    const FilePtr selected = m_model.selectedFile();
    const int row = m_listModel->rowOf(selected);
    QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex index = m_listModel->index(row, 0);
    // Writes only when the view differs from the model, or when the file is not in the list (row
    // -1), which clears the selection.
    if (selection->currentIndex() != index || !selection->isSelected(index) || row < 0) {
        // Writing the model's own selection back would echo into a new details load.
        m_syncing = true;
        if (row < 0)
            selection->clear();
        else
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_syncing = false;
    }
    // Runs on every sync, even when the selection did not change.
    scrollToSelection(selected);
}

void FileBrowserView::scrollToSelection(const FilePtr& file) {
    if (!file)
        return;
    // Queued, so it runs on a later pass of the event loop; the row is looked up again then, and
    // the scroll is skipped if the file has left the list.
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            const int row = m_listModel->rowOf(file);
            if (row >= 0)
                m_list->scrollTo(m_listModel->index(row, 0), QAbstractItemView::EnsureVisible);
        },
        Qt::QueuedConnection);
}

// No selection shows the blank page; a folder shows its entries; a file shows its details, loaded
// again only when the file or the shown page changed.
void FileBrowserView::syncDetailColumn() {
    const FilePtr selected = m_model.selectedFile();
    if (!selected) {
        m_detailStack->setCurrentWidget(m_emptyDetail);
    } else if (selected->isDirectory()) {
        syncDetails();
        m_detailStack->setCurrentWidget(m_detailList);
    } else {
        if (m_detailsView->file() != selected || detailColumn() != m_detailsView)
            m_detailsView->setFile(selected);
        m_detailStack->setCurrentWidget(m_detailsView);
    }
}

void FileBrowserView::syncDetails() {
    const FilePtr selected = m_model.selectedFile();
    const FileList& details = m_model.details();
    // Until the selected folder's listing arrives the entries shown are another folder's.
    const bool current = details.isEmpty() || (selected && details.first()->parent() == selected);
    m_syncing = true;
    // Stale entries are replaced by an empty list rather than shown under the wrong folder.
    m_detailModel->setFiles(current ? details : FileList{});
    m_syncing = false;
    syncSelectedDetail();
}

void FileBrowserView::syncSelectedDetail() {
    // Row -1 (no selected entry, or one not in the list) clears the detail selection.
    const int row = m_detailModel->rowOf(m_model.selectedDetail());
    m_syncing = true;
    if (row < 0)
        m_detailList->selectionModel()->clear();
    else
        m_detailList->selectionModel()->setCurrentIndex(m_detailModel->index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void FileBrowserView::applyEmptyTextColor() {
    QPalette palette = m_emptyText->palette();
    // The secondary colour is derived from the view's own palette, not the label's.
    palette.setColor(QPalette::WindowText, Colors::secondaryText(this->palette()));
    m_emptyText->setPalette(palette);
}

void FileBrowserView::changeEvent(QEvent* event) {
    // A palette change recomputes the empty text colour before the base handling.
    if (event->type() == QEvent::PaletteChange)
        applyEmptyTextColor();
    QWidget::changeEvent(event);
}

void FileBrowserView::syncResultType() {
    // Only favorites can be reordered by dragging within the list; other results can only be
    // dragged out.
    const bool favorites = m_model.resultType() == ResultType::favorites;
    m_listModel->setReorderable(favorites);
    m_list->setDragDropMode(favorites ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
    m_list->setDropIndicatorShown(favorites);
}

// Copies the selected file's URL to the pasteboard; returns false with no selection or when
// writing fails.
bool FileBrowserView::copyItems() {
    const FilePtr selected = m_model.selectedFile();
    if (!selected)
        return false;
    return Pasteboard::writeFileUrls({selected->url()});
}

bool FileBrowserView::isFirstFileSelected() const {
    const FileList& files = m_model.files();
    // False for an empty list or when nothing is selected.
    return !files.isEmpty() && m_model.selectedFile() && m_model.selectedFile() == files.first();
}

void FileBrowserView::searchBoxArrowUp() {
    // Arrow-up from the search box moves focus to the results, except when the view is hidden or
    // the first file is already selected.
    if (!isVisibleTo(window()) || isFirstFileSelected())
        return;
    m_focus.setFocusedArea(FocusArea::results);
}

// Each stage returns nothing once it has used the event; preview keys are skipped when nothing is
// selected.
std::optional<KeyEvent> FileBrowserView::handleKeyEvent(const KeyEvent& event) {
    const FilePtr selected = m_model.selectedFile();
    if (selected && !handlePreviewKeys(event, selected))
        return std::nullopt;
    const std::optional<KeyEvent> passed =
        QuickLook::isVisible() ? handleBrowsingInPreview(event) : handleListKeys(event, selected);
    if (!passed)
        return std::nullopt;
    return handleTypeToSearch(*passed);
}

std::optional<KeyEvent> FileBrowserView::handlePreviewKeys(const KeyEvent& event,
                                                           const FilePtr& selected) {
    PreviewPanelManager& manager = m_environment.previewPanelManager();
    // Space toggles the preview; in full screen or with Option the preview is opened or closed
    // with that flag set.
    if (event.keyCode == KeyEvent::Space) {
        const bool option = event.modifiers() == KeyEvent::Option;
        // In full screen only Option-Space acts, so Space alone stays with the preview.
        if (QuickLook::isInFullScreenMode() && !option)
            return event;
        if (QuickLook::isVisible())
            manager.closePreview(QuickLook::isInFullScreenMode() || option);
        else
            manager.showPreview(selected, QuickLook::isInFullScreenMode() || option);
        return std::nullopt;
    }
    if (SelectedFileKeys::handlePreviewKey(event, manager, selected))
        return std::nullopt;
    return event;
}

std::optional<KeyEvent> FileBrowserView::handleBrowsingInPreview(const KeyEvent& event) {
    // While the preview is open only Option with an arrow browses; every other event passes on.
    if (event.modifiers() != KeyEvent::Option)
        return event;
    switch (event.keyCode) {
    case KeyEvent::LeftArrow:
        m_model.goBack();
        return std::nullopt;
    case KeyEvent::RightArrow:
        m_model.enterFolder();
        return std::nullopt;
    case KeyEvent::DownArrow:
        m_model.selectNext();
        return std::nullopt;
    case KeyEvent::UpArrow:
        m_model.selectPrevious();
        return std::nullopt;
    default:
        return event;
    }
}

std::optional<KeyEvent> FileBrowserView::handleListKeys(const KeyEvent& event,
                                                        const FilePtr& selected) {
    const quint64 modifiers = event.modifiers();
    switch (event.keyCode) {
    // W acts only on a folder in the file-manager window list at its root: Command closes that
    // window, Command-Shift closes all.
    case KeyEvent::W: {
        // Only the list of file-manager windows, at its top level, holds windows to close.
        const bool windowList = selected && selected->isDirectory() &&
                                m_model.resultType() == ResultType::browseFinderWindows &&
                                m_model.root();
        if (!windowList)
            return event;
        if (modifiers == KeyEvent::Command) {
            FinderResults::closeWindowAndList(*m_environment.finderManager, m_model,
                                              selected->path());
            return std::nullopt;
        }
        if (modifiers == (KeyEvent::Command | KeyEvent::Shift)) {
            FinderResults::closeAllWindowsAndList(*m_environment.finderManager, m_model);
            return std::nullopt;
        }
        return event;
    }
    case KeyEvent::T:
        // Command-Control-T toggles the selected file as a favorite.
        if (selected && modifiers == (KeyEvent::Command | KeyEvent::Control)) {
            m_model.toggleFavorite(selected);
            return std::nullopt;
        }
        return event;
    case KeyEvent::Return:
    case KeyEvent::KeypadEnter:
        if (SelectedFileKeys::handleOpenKey(event, selected))
            return std::nullopt;
        return event;
    case KeyEvent::Tab:
        // Plain Tab enters the folder and Shift-Tab goes back; both then focus the search with its
        // text left unselected.
        if (modifiers != 0 && modifiers != KeyEvent::Shift)
            return event;
        m_model.setSelectSearchText(false);
        if (modifiers == 0)
            m_model.enterFolder();
        else
            m_model.goBack();
        m_focus.setFocusedArea(FocusArea::search);
        return std::nullopt;
    case KeyEvent::LeftArrow:
        if (modifiers != 0)
            return event;
        m_model.goBack();
        return std::nullopt;
    case KeyEvent::RightArrow:
        if (modifiers != 0)
            return event;
        m_model.enterFolder();
        return std::nullopt;
    case KeyEvent::UpArrow:
        // Up on the first row returns focus to the search box with its text selected; elsewhere
        // the list handles it.
        if (modifiers != 0 || !isFirstFileSelected())
            return event;
        m_model.setSelectSearchText(true);
        m_focus.setFocusedArea(FocusArea::search);
        return std::nullopt;
    default:
        return event;
    }
}

// Events no stage used are offered to type-to-search.
std::optional<KeyEvent> FileBrowserView::handleTypeToSearch(const KeyEvent& event) {
    return typeToSearch(event, m_model, m_focus, *m_environment.fileSearchService);
}
