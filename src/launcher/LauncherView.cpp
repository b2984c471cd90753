/*
 * Builds the panel as a fixed-size stack of three pages. The onboarding page is an empty place.
 * The search page holds the search row, a middle stack (home-screen place or result browser), the
 * failure line and the action-bar place. The palette page holds two places. updateContent picks
 * the page and the middle widget from settings and model state, and focus changes go through
 * queued calls so they land after the switch or activation that caused them. Panel notifications
 * drive hiding and showing: panelResigned records the focused area, and restoreFocus reapplies it
 * or, after typing in the preview, keeps the typed text.
 */
#include "launcher/LauncherView.h"

#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FinderManager.h"
#include "core/FinderResults.h"
#include "core/PreviewPanelManager.h"
#include "launcher/FailureLine.h"
#include "launcher/FileBrowserView.h"
#include "launcher/FileSearchView.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "settings/SettingsButton.h"
#include "ui/Divider.h"
#include "ui/FocusState.h"
#include "ui/KeyboardMonitor.h"
#include "ui/KeyboardShortcut.h"
#include "ui/Metrics.h"
#include "ui/NotificationNames.h"
#include "ui/QuickLook.h"

#include <QKeyEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// What the action bar's gear says: "Settings Ctrl+,".
const KeyboardShortcut kSettingsShortcut{QStringLiteral(","), KeyEvent::Command};

// An empty place for another layer's screen. It can take the keyboard for its area
// until the screen arrives, and then hands it on to the screen.
QWidget* slot(QWidget* parent, const char* name) {
    // install() adds a screen through place->layout(), so every place needs this layout; zero
    // margins and spacing let the screen fill it.
    auto* place = new QWidget(parent);
    place->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return place;
}

QVBoxLayout* column(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kSpacing);
    return layout;
}

} // namespace

// m_model reads the context from m_environment, which works because m_environment is declared
// before m_model and so is initialised first.
LauncherView::LauncherView(LauncherEnvironment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment)),
      m_model(std::make_unique<FileBrowserModel>(*m_environment.managedObjectContext)),
      m_focus(new FocusState(this)) {
    setObjectName(QStringLiteral("LauncherView"));
    auto* outer = new QVBoxLayout(this);
    // The stack is fixed at 800 by 500 and centred; the outer layout adds 16 above it and 8 below.
    outer->setContentsMargins(0, kTopPadding, 0, kBottomPadding);
    outer->setSpacing(0);
    m_pages = new QStackedWidget(this);
    m_pages->setFixedSize(kWidth, kHeight);
    outer->addWidget(m_pages, 0, Qt::AlignCenter);

    m_onboardingPage = slot(m_pages, "onboarding");

    m_searchPage = new QWidget(m_pages);
    QVBoxLayout* search = column(m_searchPage);
    m_searchView = new FileSearchView(*m_model, *m_focus, m_environment, m_searchPage);
    m_middle = new QStackedWidget(m_searchPage);
    m_homeSlot = slot(m_middle, "homeScreen");
    // Registered for the results area: while the middle stack shows this place (status noResults),
    // results focus lands here or, once a home screen is installed, on it through the focus proxy.
    m_homeSlot->setFocusPolicy(Qt::StrongFocus);
    m_focus->registerArea(m_homeSlot, FocusArea::results);
    m_browserView = new FileBrowserView(*m_model, *m_focus, m_environment, m_middle);
    m_middle->addWidget(m_homeSlot);
    m_middle->addWidget(m_browserView);
    m_actionBarSlot = slot(m_searchPage, "actionBar");
    search->addWidget(m_searchView);
    search->addWidget(makeDivider(m_searchPage, DividerStyle::Hairline));
    search->addWidget(m_middle, 1);
    m_failureLine = new FailureLine(*m_model, m_searchPage);
    search->addWidget(m_failureLine);
    // What the desktop could not open or reveal is said on the same line.
    connect(&Workspace::failures(), &Workspace::Failures::openFailed, m_model.get(),
            &FileBrowserModel::setFailureMessage);
    search->addWidget(makeDivider(m_searchPage, DividerStyle::Hairline));
    search->addWidget(m_actionBarSlot);

    m_palettePage = new QWidget(m_pages);
    QVBoxLayout* palette = column(m_palettePage);
    m_paletteSlot = slot(m_palettePage, "actionsPalette");
    m_selectedFilesSlot = slot(m_palettePage, "selectedFiles");
    palette->addWidget(m_paletteSlot, 1);
    palette->addWidget(m_selectedFilesSlot);

    m_pages->addWidget(m_onboardingPage);
    m_pages->addWidget(m_searchPage);
    m_pages->addWidget(m_palettePage);

    connect(m_model.get(), &FileBrowserModel::selectedFileChanged, this,
            &LauncherView::selectedFileChanged);
    connect(m_model.get(), &FileBrowserModel::showActionsChanged, this,
            &LauncherView::updateContent);
    connect(m_model.get(), &FileBrowserModel::searchStatusChanged, this,
            &LauncherView::updateContent);
    if (m_environment.settings)
        connect(m_environment.settings, &AppSettings::changed, this, &LauncherView::updateContent);
    // A move to the search area while the preview is up and this window is inactive is treated as
    // a key pressed in the preview.
    connect(m_focus, &FocusState::focusedAreaChanged, this, [this](OptionalFocusArea area) {
        if (area == FocusArea::search && QuickLook::isVisible() && !window()->isActiveWindow())
            searchFocusedFromPreview();
    });

    // Observed from the start: a hotkey may post these before the panel is first shown.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationNames::floatingPanelDidBecomeKey, this,
                       [this] { restoreFocus(); });
    center.addObserver(NotificationNames::floatingPanelDidResignKey, this,
                       [this] { panelResigned(); });
    center.addObserver(NotificationNames::selectedFilesFromFinder, this,
                       [this] { loadSelectedFilesFromFinder(); });
    center.addObserver(NotificationNames::browseFinderWindows, this,
                       [this] { browseFinderWindows(); });
    // The stack starts on the onboarding page, so a first pick of another page also queues
    // setInitialFocus.
    updateContent();
}

LauncherView::~LauncherView() = default;

OptionalFocusArea LauncherView::focusedArea() const {
    return m_focus->focusedArea();
}

void LauncherView::setFocusedArea(OptionalFocusArea area) {
    m_focus->setFocusedArea(area);
}

// A null view leaves the place as it is. Adding the view to the layout reparents it, and the focus
// proxy forwards focus given to the place on to the screen.
void LauncherView::install(QWidget* place, QWidget* view) {
    if (!view)
        return;
    place->layout()->addWidget(view);
    place->setFocusProxy(view);
}

void LauncherView::setOnboardingView(QWidget* view) {
    install(m_onboardingPage, view);
}

void LauncherView::setHomeScreen(QWidget* view) {
    install(m_homeSlot, view);
}

void LauncherView::setActionBar(QWidget* view) {
    install(m_actionBarSlot, view);
}

void LauncherView::setActionsPalette(QWidget* palette, QWidget* selectedFiles) {
    install(m_paletteSlot, palette);
    install(m_selectedFilesSlot, selectedFiles);
}

QWidget* LauncherView::currentScreen() const {
    return m_pages->currentWidget();
}

// Onboarding wins over the palette, and the search page is the fallback; without settings,
// onboarding never shows. Example: a search that finds files moves the status off noResults. The
// page stays the search page, and the middle swaps the home place for the browser, so only reapply
// runs and the current area is taken by the widget now visible.
void LauncherView::updateContent() {
    QWidget* before = m_pages->currentWidget();
    const bool onboarding =
        m_environment.settings && m_environment.settings->onboarding() != OnboardingStep::done;
    if (onboarding)
        m_pages->setCurrentWidget(m_onboardingPage);
    else if (m_model->showActions())
        m_pages->setCurrentWidget(m_palettePage);
    else
        m_pages->setCurrentWidget(m_searchPage);
    QWidget* middleBefore = m_middle->currentWidget();
    m_middle->setCurrentWidget(m_model->searchStatus().kind == SearchStatus::Kind::noResults
                                   ? m_homeSlot
                                   : static_cast<QWidget*>(m_browserView));
    // The actions palette gives its list the keyboard itself once it is up.
    if (m_pages->currentWidget() != before && m_pages->currentWidget() != m_palettePage)
        runOnMain([this] { setInitialFocus(); });
    else if (m_middle->currentWidget() != middleBefore)
        m_focus->reapply();
}

// Queued on this object: the work runs once control returns to the event loop, after the current
// handler, and is dropped if the view is destroyed first.
void LauncherView::runOnMain(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Any change of selection clears the failure line. With a file, the preview follows it only while
// already visible; with none, the preview is cleared.
void LauncherView::selectedFileChanged() {
    m_model->setFailureMessage({});
    if (!m_environment.previewPanelManager)
        return;
    PreviewPanelManager& manager = m_environment.previewPanelManager();
    if (const FilePtr& file = m_model->selectedFile()) {
        if (QuickLook::isVisible())
            manager.showPreview(file, false);
    } else {
        QuickLook::clear(manager);
    }
}

void LauncherView::searchFocusedFromPreview() {
    // restoreFocus, run when the panel becomes key, reads this flag to keep the typed text instead
    // of restoring the remembered area.
    m_typingFromPreview = true;
    // Until the window manager hands the keyboard over, what is typed in the preview
    // is typed into the search box; the preview closes once the panel has the keyboard,
    // so that no key falls between the two windows.
    window()->activateWindow();
}

void LauncherView::restoreFocus() {
    runOnMain([this] {
        if (m_typingFromPreview) {
            // Cleared first, so only the first becoming key after searchFocusedFromPreview takes
            // this path.
            m_typingFromPreview = false;
            if (m_environment.previewPanelManager)
                QuickLook::clear(m_environment.previewPanelManager());
            // The text typed so far stays as it is, the caret after it.
            setFocusedArea(FocusArea::search);
            m_searchView->placeCaret();
            return;
        }
        // The query of the last showing comes back selected, so typing starts a new one.
        if (m_lastFocusedArea == FocusArea::search)
            m_model->setSelectSearchText(true);
        // m_lastFocusedArea starts as search, so the first showing focuses the search box.
        setFocusedArea(m_lastFocusedArea);
        // The field may have kept the keyboard through the hiding: it takes it no more.
        m_searchView->placeCaret();
    });
}

// Example with startup behavior newSearch and no preview visible: results are reset and search is
// remembered, so the next restoreFocus focuses the search box with its text selected.
void LauncherView::panelResigned() {
    m_typingFromPreview = false;
    m_model->setFailureMessage({});
    runOnMain([this] {
        if (const OptionalFocusArea area = focusedArea())
            m_lastFocusedArea = *area;
        // Without settings, the default of SearchSettingsData decides.
        const StartupBehavior behavior = m_environment.settings
                                             ? m_environment.settings->startupBehavior()
                                             : SearchSettingsData().startupBehavior;
        if (behavior == StartupBehavior::newSearch && !QuickLook::isVisible()) {
            m_model->resetResults(true, SearchStatus::noResults());
            m_lastFocusedArea = FocusArea::search;
        }
        // Results take the area while hidden, whatever was remembered; restoreFocus moves it back
        // to m_lastFocusedArea.
        setFocusedArea(FocusArea::results);
    });
}

// The read starts now, before the panel shows; the list fills when the answer comes.
void LauncherView::loadSelectedFilesFromFinder() {
    // This needs the environment's finderManager set.
    FinderResults::listSelection(*m_environment.finderManager, *m_model,
                                 [this](const FileList& files) { focusFinderResults(files); });
}

void LauncherView::browseFinderWindows() {
    FinderResults::listWindows(*m_environment.finderManager, *m_model,
                               [this](const FileList& files) { focusFinderResults(files); });
}

// An empty list changes nothing. Otherwise results is also remembered, so a restoreFocus that
// follows keeps results instead of returning to the search box.
void LauncherView::focusFinderResults(const FileList& files) {
    if (files.isEmpty())
        return;
    m_lastFocusedArea = FocusArea::results;
    setFocusedArea(FocusArea::results);
}

// Example: a browsed folder with three files and no selection sends the keyboard to results;
// search results with no selection send it to the search box.
void LauncherView::setInitialFocus() {
    const bool results =
        (m_model->selectedFile() && !m_model->showActions()) ||
        (m_model->resultType() != ResultType::search && !m_model->files().isEmpty());
    setFocusedArea(results ? FocusArea::results : FocusArea::search);
}

void LauncherView::onAppear() {
    // The handler is global and may outlive the view; through the QPointer it returns nullopt for
    // every key once the view is gone, instead of calling into it.
    QPointer<LauncherView> self(this);
    KeyboardMonitor::shared().appLevelHandler =
        [self](const KeyEvent& event) -> std::optional<KeyEvent> {
        if (!self)
            return std::nullopt;
        return self->launcherKeyHandler(event);
    };
    runOnMain([this] { setInitialFocus(); });
}

void LauncherView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    onAppear();
}

std::optional<KeyEvent> LauncherView::launcherKeyHandler(const KeyEvent& event) {
    // Only exactly Command is handled, so Command-Shift-N is returned unchanged; returning nullopt
    // marks a key as consumed.
    if (event.modifiers() != KeyEvent::Command)
        return event;
    if (event.keyCode == KeyEvent::N) {
        // Results are reset to the noResults status, the one that shows the home place.
        m_model->resetResults(true, SearchStatus::noResults());
        // A new search is typed into the search box, wherever the keyboard was.
        setFocusedArea(FocusArea::search);
        return std::nullopt;
    }
    if (event.keyCode == KeyEvent::F) {
        m_model->setSelectSearchText(true);
        setFocusedArea(FocusArea::search);
        // A field that has the keyboard already does not take it again.
        m_searchView->placeCaret();
        return std::nullopt;
    }
    if (kSettingsShortcut.matches(event) && m_environment.settings) {
        SettingsButton::openSettings(*m_environment.settings, SettingsTab::general);
        return std::nullopt;
    }
    return event;
}

// Gets presses that the widget with the keyboard left unaccepted; any other key goes to QWidget's
// handling.
void LauncherView::keyPressEvent(QKeyEvent* event) {
    // The clear button's Escape: whatever has the keyboard, once it has passed it on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_pages->currentWidget() == m_searchPage && m_searchView->cancelAction()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
