/*
 * Runs the launcher's search row: a mode icon or a back button, the text field, and a trailing
 * slot that shows a progress indicator, a clear button or an empty spacer. Edits in the field go
 * to the model, and then through a single-shot debounce timer to the file search service, but only
 * while the search area has focus. A blank text resets the results instead. Signals from the model
 * drive syncText, syncLeading and syncTrailing, so the row follows text, root and status changes
 * made elsewhere. Moving focus to the results records the trimmed text as search history.
 */
#include "launcher/FileSearchView.h"

#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/PathHelpers.h"
#include "launcher/BusyIndicator.h"
#include "launcher/SelectedFileKeys.h"
#include "platform/NotificationCenter.h"
#include "ui/Colors.h"
#include "ui/FocusState.h"
#include "ui/KeyboardHandlingViewModifier.h"
#include "ui/Metrics.h"
#include "ui/NotificationNames.h"
#include "ui/QuickLook.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr qreal kModeIconRadius = 5;
// The back and clear symbols keep the size of a symbol beside body text inside their
// 20-point frames; only the mode icon is scaled to fill its frame.
constexpr int kButtonSymbolSize = 16;

// Builds a borderless gray symbol button of the shared element size, carrying the given accessible
// name.
QToolButton* plainSymbolButton(const QString& symbol, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, Colors::gray()));
    button->setIconSize(QSize(kButtonSymbolSize, kButtonSymbolSize));
    button->setFixedSize(FileSearchView::kElementSize, FileSearchView::kElementSize);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // The keyboard stays in the field or the list.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    return button;
}

} // namespace

FileSearchView::FileSearchView(FileBrowserModel& model, FocusState& focus,
                               LauncherEnvironment environment, QWidget* parent)
    : QWidget(parent), m_model(model), m_focus(focus), m_environment(std::move(environment)) {
    setObjectName(id());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Metrics::kPadding, 0, Metrics::kPadding, 0);
    row->setSpacing(Metrics::kSpacing);

    m_modeIcon = new QLabel(this);
    m_modeIcon->setFixedSize(kElementSize, kElementSize);
    m_backButton =
        plainSymbolButton(QStringLiteral("arrowshape.backward.fill"), QStringLiteral("Back"), this);
    connect(m_backButton, &QToolButton::clicked, this, [this] { m_model.goBack(); });

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setFrame(false);
    m_field->setFont(TextStyles::systemFont(kFieldFontSize));
    m_field->setTextMargins(Metrics::kPadding, 0, Metrics::kPadding, 0);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->installEventFilter(this);
    // Only textEdited starts a search, and setText does not emit it, so text written by syncText
    // never feeds back into a new search.
    connect(m_field, &QLineEdit::textEdited, this, &FileSearchView::searchOwnText);

    m_trailing = new QStackedWidget(this);
    m_trailing->setFixedSize(kElementSize, kElementSize);
    m_progress = new BusyIndicator(m_trailing);
    m_clearButton =
        plainSymbolButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Clear"), this);
    connect(m_clearButton, &QToolButton::clicked, this, &FileSearchView::clearSearch);
    m_spacer = new QWidget(m_trailing);
    m_trailing->addWidget(m_progress);
    m_trailing->addWidget(m_clearButton);
    m_trailing->addWidget(m_spacer);

    row->addWidget(m_modeIcon);
    row->addWidget(m_backButton);
    row->addWidget(m_field, 1);
    row->addWidget(m_trailing);

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    setupSearchPipeline();

    // searchTextChanged checks this focus area before it debounces anything.
    m_focus.registerArea(m_field, FocusArea::search);
    new KeyboardHandlingViewModifier(this, this);

    connect(&m_model, &FileBrowserModel::searchTextChanged, this, [this] {
        syncText();
        syncTrailing();
    });
    connect(&m_model, &FileBrowserModel::rootChanged, this, &FileSearchView::syncLeading);
    connect(&m_model, &FileBrowserModel::resultTypeChanged, this, &FileSearchView::syncLeading);
    connect(&m_model, &FileBrowserModel::searchStatusChanged, this, &FileSearchView::syncTrailing);
    connect(&m_model, &FileBrowserModel::filesChanged, this, &FileSearchView::syncTrailing);
    connect(&m_focus, &FocusState::focusedAreaChanged, this, &FileSearchView::focusedAreaChanged);
    // m_lastText starts out equal to the model's text, so syncText reacts only to later changes.
    // Filling the field with setText starts no search.
    m_lastText = m_model.searchText();
    m_field->setText(m_lastText);
    syncLeading();
    syncTrailing();
}

// Gives an empty text for any value outside the four listed.
QString FileSearchView::placeholder(ResultType type) {
    switch (type) {
    case ResultType::search:
        return QStringLiteral("Search Files or Folders");
    case ResultType::favorites:
        return QStringLiteral("Favorites");
    case ResultType::selectedFilesFromFinder:
        return QStringLiteral("Selected Files from File Manager");
    case ResultType::browseFinderWindows:
        return QStringLiteral("File Manager Windows");
    }
    return {};
}

QString FileSearchView::modeSymbol(ResultType type) {
    switch (type) {
    case ResultType::search:
        return QStringLiteral("magnifyingglass");
    case ResultType::favorites:
        return QStringLiteral("star.fill");
    case ResultType::selectedFilesFromFinder:
        return QStringLiteral("macwindow.and.cursorarrow");
    case ResultType::browseFinderWindows:
        return QStringLiteral("macwindow.on.rectangle.rtl");
    }
    return {};
}

// disconnect(this) removes the timer's old connection, and stopping first drops the waiting text.
// The new connection reads m_pendingText when the timer fires, not when it starts.
void FileSearchView::setupSearchPipeline() {
    m_debounce.stop();
    m_debounce.disconnect(this);
    connect(&m_debounce, &QTimer::timeout, this, [this] { performSearch(m_pendingText); });
}

void FileSearchView::syncText() {
    const QString& text = m_model.searchText();
    // The model announces every assignment; only a real change is a change of the text.
    if (text == m_lastText)
        return;
    m_lastText = text;
    if (m_field->text() != text) {
        m_field->setText(text);
        // A text written from outside (a completed path, a browsed folder) is typed on
        // at its end, never selected, so the next key does not replace it.
        m_field->end(false);
    }
}

// The model gets the text before the search starts. The model's searchTextChanged then finds the
// field already matching, and syncText only updates m_lastText.
void FileSearchView::searchOwnText(const QString& text) {
    m_model.setSearchText(text);
    searchTextChanged(text);
}

void FileSearchView::searchTextChanged(const QString& text) {
    // Text written by browsing or other screens while the list has focus searches nothing.
    if (m_focus.focusedArea() != FocusArea::search)
        return;
    // Each edit restarts the single-shot timer. In a quick burst only the last text is searched,
    // kDebounceMs after the last key.
    m_pendingText = text;
    m_debounce.start();
}

void FileSearchView::performSearch(const QString& text) {
    // Text that is blank or only spaces, such as "   ", resets the results to no results. Other
    // text is searched trimmed, so " notes " searches "notes".
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_model.resetResults(true, SearchStatus::noResults());
        return;
    }
    m_environment.fileSearchService->startSearch(trimmed, &m_model);
}

void FileSearchView::clearSearch() {
    FileSearchService& service = *m_environment.fileSearchService;
    if (service.searchTask())
        service.searchTask()->cancel();
    service.setSearchTask(std::nullopt);
    m_model.resetResults(true, SearchStatus::noResults());
    // A text still waiting in the debounce is dropped with the old pipeline.
    setupSearchPipeline();
}

bool FileSearchView::typeFromPreview(const KeyEvent& event) {
    // The keyboard is still in the preview, on its way back to the panel (see LauncherView).
    if (!QuickLook::isVisible() || window()->isActiveWindow())
        return false;
    // Only printable characters, with Shift as the only allowed modifier, are taken. Shift+A
    // inserts "A", while a Control chord falls through to the other handlers.
    if (event.characters.isEmpty() || (event.modifiers() & ~KeyEvent::Shift) != 0 ||
        !event.characters.at(0).isPrint())
        return false;
    m_field->insert(event.characters);
    // Whether the search then runs still depends on the search area holding focus, as
    // searchTextChanged checks.
    searchOwnText(m_field->text());
    return true;
}

bool FileSearchView::cancelAction() {
    // While a search runs the progress indicator stands in the clear button's place, and
    // Escape still clears: a slow search must not leave Escape only hiding the panel.
    const bool searching = m_model.searchStatus().kind == SearchStatus::Kind::searching;
    const bool clearShown =
        m_clearButton->isVisibleTo(this) && m_trailing->currentWidget() == m_clearButton;
    // Escape falls through to the caller only when no search is running and the clear button is
    // not the visible trailing page.
    if (!searching && !clearShown)
        return false;
    clearSearch();
    return true;
}

void FileSearchView::focusedAreaChanged(OptionalFocusArea area) {
    // History is recorded only on a move into the results, only for non-blank text, and only while
    // a managed object context exists. The settings' searchHistoryCount is passed along with it.
    if (area != FocusArea::results)
        return;
    const QString trimmed = m_model.searchText().trimmed();
    if (trimmed.isEmpty() || !m_environment.managedObjectContext)
        return;
    m_environment.fileSearchService->recordSearch(trimmed, *m_environment.managedObjectContext,
                                                  m_environment.settings->searchHistoryCount());
}

void FileSearchView::placeCaret() {
    // placeCaret runs queued after a focus-in and does nothing if the field has lost the keyboard
    // in the meantime.
    if (!m_field->hasFocus() && m_field->window()->focusWidget() != m_field)
        return;
    // A line edit given the keyboard in code keeps its old selection; a native field
    // selects its whole text on taking the keyboard, which is what is kept here.
    if (m_model.selectSearchText())
        m_field->selectAll();
    else
        m_field->end(false);
}

void FileSearchView::syncLeading() {
    // At the root the mode icon shows; inside a browsed folder the back button takes its place.
    const bool root = m_model.root();
    m_modeIcon->setVisible(root);
    m_backButton->setVisible(!root);
    const ResultType type = m_model.resultType();
    m_field->setPlaceholderText(placeholder(type));
    const qreal ratio = devicePixelRatioF();
    // The symbol is rendered at the device pixel ratio, then painted through a rounded clip of
    // radius 5 into a transparent pixmap of the same size. This rounds its corners at any ratio.
    QPixmap symbol = Symbols::pixmap(modeSymbol(type), kElementSize,
                                     palette().color(QPalette::WindowText), ratio);
    QPixmap clipped(symbol.size());
    clipped.setDevicePixelRatio(ratio);
    clipped.fill(Qt::transparent);
    QPainter painter(&clipped);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, kElementSize, kElementSize), kModeIconRadius,
                         kModeIconRadius);
    painter.setClipPath(shape);
    painter.drawPixmap(0, 0, symbol);
    painter.end();
    m_modeIcon->setPixmap(clipped);
    m_modeIcon->setAccessibleName(placeholder(type));
}

void FileSearchView::syncTrailing() {
    // While a search runs the progress indicator wins. Otherwise the clear button shows only while
    // results are shown, and the empty spacer fills the fixed slot the rest of the time.
    if (m_model.searchStatus().kind == SearchStatus::Kind::searching)
        m_trailing->setCurrentWidget(m_progress);
    else if (m_model.showsResults())
        m_trailing->setCurrentWidget(m_clearButton);
    else
        m_trailing->setCurrentWidget(m_spacer);
}

void FileSearchView::changeEvent(QEvent* event) {
    // The mode symbol is baked into a pixmap from WindowText, so it has to be rebuilt to follow a
    // new palette.
    if (event->type() == QEvent::PaletteChange)
        syncLeading();
    QWidget::changeEvent(event);
}

bool FileSearchView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // After the field's own handling, which may select or move the caret.
            QMetaObject::invokeMethod(this, &FileSearchView::placeCaret, Qt::QueuedConnection);
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // A text still waiting for its search belongs to the screen that was left: run
            // late, it would replace whatever the panel shows now (the actions palette).
            setupSearchPipeline();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Handlers run in order: typing from the preview, the preview key, the open key, then this row's
// own keys. A consumed key returns nullopt, and any other key is returned for the next handler.
std::optional<KeyEvent> FileSearchView::handleKeyEvent(const KeyEvent& event) {
    const FilePtr selected = m_model.selectedFile();
    const quint64 modifiers = event.modifiers();
    if (typeFromPreview(event))
        return std::nullopt;
    if (m_environment.previewPanelManager &&
        SelectedFileKeys::handlePreviewKey(event, m_environment.previewPanelManager(), selected))
        return std::nullopt;
    if (SelectedFileKeys::handleOpenKey(event, selected))
        return std::nullopt;
    switch (event.keyCode) {
    case KeyEvent::Tab:
        // Shift+Tab replaces the text with its parent folder's path, when parentFolderPath finds
        // one. Plain Tab, with results and a selection, completes the text to the selected file's
        // display path. Both go through searchOwnText, so they search as if typed.
        if (modifiers == KeyEvent::Shift) {
            if (const std::optional<QString> parent = parentFolderPath(m_model.searchText())) {
                searchOwnText(*parent);
                return std::nullopt;
            }
        } else if (modifiers == 0 && m_model.searchStatus().isResults() && selected) {
            searchOwnText(selected->displayPath());
            return std::nullopt;
        }
        return event;
    case KeyEvent::DownArrow:
        if (modifiers != 0)
            return event;
        // A plain Down hands the keyboard to the results list, while any modified Down is left to
        // the caller.
        m_focus.setFocusedArea(FocusArea::results);
        return std::nullopt;
    case KeyEvent::UpArrow:
        if (modifiers != 0)
            return event;
        // A plain Up is not handled here; it is posted as the search-box arrow-up notification for
        // whoever observes it.
        NotificationCenter::defaultCenter().post(NotificationNames::searchBoxArrowUpKeyEvent);
        return std::nullopt;
    default:
        return event;
    }
}
