/*
 * Assembles the actions palette: search row, divider and results list, stacked top to bottom. The
 * palette holds the search text, the select-all flag and the selected action. The list of
 * applicable actions is never stored: `filteredActions` recomputes it from the model's selected
 * file and the search text. Model changes that can alter the list are relayed as
 * `filteredActionsChanged`. Each time `showActions` turns true, `onAppear` resets the state. Key
 * equivalents (Escape and each listed action's shortcut) come through the shared keyboard monitor.
 */
#include "actions/FileActionsView.h"

#include "actions/FileActionResultsView.h"
#include "actions/FileActionSearchView.h"
#include "core/FileBrowserModel.h"
#include "ui/Divider.h"
#include "ui/FocusState.h"
#include "ui/KeyboardMonitor.h"
#include "ui/QuickLook.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

FileActionsView::FileActionsView(ActionsContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_searchView = new FileActionSearchView(*this, this);
    layout->addWidget(m_searchView);
    layout->addWidget(makeDivider(this, DividerStyle::Etched));
    m_resultsView = new FileActionResultsView(*this, this);
    layout->addWidget(m_resultsView, 1);

    FileBrowserModel& model = m_context.model;
    // These four model signals can change which actions apply, so each one is forwarded as
    // `filteredActionsChanged` for the list to reload.
    for (auto signal : {&FileBrowserModel::selectedFileChanged, &FileBrowserModel::favoritesChanged,
                        &FileBrowserModel::resultTypeChanged, &FileBrowserModel::rootChanged})
        connect(&model, signal, this, &FileActionsView::filteredActionsChanged);

    // Each opening starts afresh; the panel hiding and coming back keeps the palette as it is.
    connect(&model, &FileBrowserModel::showActionsChanged, this, [this] {
        if (m_context.model.showActions())
            onAppear();
    });
    // When the palette is built while already open, no change signal will come, so the reset runs
    // here.
    if (model.showActions())
        onAppear();

    KeyboardMonitor::shared().addKeyEquivalents(
        this, [this](const KeyEvent& event) { return performKeyEquivalent(event); });
}

void FileActionsView::setSearchActions(const QString& text) {
    // An unchanged text returns early: no signals, and the current selection stays, even if the
    // user had moved it.
    if (m_searchActions == text)
        return;
    m_searchActions = text;
    emit searchActionsChanged();
    // The field hears of the text first, then the list reloads, and only then does the selection
    // move, so it always points into the new list.
    emit filteredActionsChanged();
    const QList<Action> actions = filteredActions();
    // For example, a text matching "Copy" and then "Compress" selects "Copy"; a text matching
    // nothing clears the selection.
    setSelectedAction(actions.isEmpty() ? std::nullopt : std::optional<Action>(actions.first()));
}

void FileActionsView::setSelectedAction(const std::optional<Action>& action) {
    if (m_selectedAction == action)
        return;
    m_selectedAction = action;
    emit selectedActionChanged();
}

QList<Action> FileActionsView::filteredActions() const {
    const FilePtr& file = m_context.model.selectedFile();
    // Without a selected file nothing is listed, so no shortcut can fire either.
    if (!file)
        return {};
    QList<Action> actions;
    for (const Action& action : Action::allActions()) {
        if (!action.show(m_context.model, *file))
            continue;
        // An empty search keeps every applicable action. Otherwise both sides are lowercased with
        // the widget's locale, so "PEN" matches "Open".
        if (!m_searchActions.isEmpty() &&
            !locale().toLower(action.title).contains(locale().toLower(m_searchActions)))
            continue;
        actions << action;
    }
    return actions;
}

void FileActionsView::submitSearch() {
    const QList<Action> actions = filteredActions();
    // With no match, Return only moves focus to the empty list.
    if (!actions.isEmpty())
        setSelectedAction(actions.first());
    focusResults();
}

void FileActionsView::dismiss() {
    m_context.model.setShowActions(false);
}

void FileActionsView::performAction(const Action& action) {
    const FilePtr file = m_context.model.selectedFile();
    if (!file)
        return;
    // Quick Look goes through the preview panel manager, not the action's own callback.
    if (action.id == u"quick_look")
        QuickLook::toggle(m_context.previewPanelManager(), file);
    else
        action.action(m_context.model, file);
    // The launcher may take the palette down at once: nothing of this view is used after.
    m_context.model.setShowActions(false);
}

void FileActionsView::selectAndPerform(const Action& action) {
    // The selection changes, with its signal, before the action runs and closes the palette.
    setSelectedAction(action);
    performAction(action);
}

void FileActionsView::focusSearch() {
    m_context.focusedArea.setFocusedArea(FocusArea::search);
    // A field that takes focus gets its whole text selected, unless the caret is to follow
    // a letter typed in the list.
    if (m_selectSearchText)
        m_searchView->field()->selectAll();
    else
        m_searchView->field()->end(false);
}

void FileActionsView::focusResults() {
    m_context.focusedArea.setFocusedArea(FocusArea::results);
}

void FileActionsView::onAppear() {
    // The next time the field takes focus, its whole text is selected again.
    m_selectSearchText = true;
    // The previous opening's selection is dropped. `setSearchActions` below returns early when the
    // text is already empty, so the first action is selected explicitly after it.
    setSelectedAction(std::nullopt);
    setSearchActions(QString());
    const QList<Action> actions = filteredActions();
    if (!actions.isEmpty())
        setSelectedAction(actions.first());
    // A call deferred to the event loop lets the palette finish showing, since focus is given only
    // to visible widgets.
    QTimer::singleShot(0, this, &FileActionsView::focusResults);
}

bool FileActionsView::performKeyEquivalent(const KeyEvent& event) {
    // The back button's cancel shortcut.
    if (event.keyCode == KeyEvent::Escape && event.modifiers() == 0) {
        // Returning true marks the key as handled.
        dismiss();
        return true;
    }
    // Only the listed actions' shortcuts are bound.
    for (const Action& action : filteredActions())
        if (action.shortcut && action.shortcut->matches(event)) {
            // The actions are tried in list order, so when two share a shortcut, the earlier one
            // runs.
            selectAndPerform(action);
            return true;
        }
    return false;
}
