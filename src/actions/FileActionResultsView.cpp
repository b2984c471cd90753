/*
 * Lists the palette's filtered actions as rows and keeps the list in step with the palette's
 * selection. Each filter change redraws, each palette selection change moves the highlight, and
 * each user highlight is written back to the palette. m_ids holds the drawn actions' ids in row
 * order, so the highlight is found by id. Return runs the selected action, Up from the first row
 * or an empty list returns to the search field, and letters or digits typed here are added to the
 * palette's search text.
 */
#include "actions/FileActionResultsView.h"

#include "actions/ActionRowWidget.h"
#include "actions/FileActionsView.h"
#include "platform/NotificationCenter.h"
#include "ui/KeyboardHandlingViewModifier.h"
#include "ui/NotificationNames.h"

FileActionResultsView::FileActionResultsView(FileActionsView& palette, QWidget* parent)
    : ActionList(parent), m_palette(palette) {
    setAccessibleName(QStringLiteral("Actions"));

    connect(&palette, &FileActionsView::filteredActionsChanged, this,
            &FileActionResultsView::reload);
    connect(&palette, &FileActionsView::selectedActionChanged, this,
            &FileActionResultsView::syncSelection);
    connect(this, &QListWidget::itemSelectionChanged, this,
            &FileActionResultsView::userSelectionChanged);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Row positions map straight onto filteredActions, because reload draws one row per action
        // in that order.
        const QList<Action> actions = m_palette.filteredActions();
        const int index = row(item);
        if (index < 0 || index >= actions.size())
            return;
        // Run after the click: the action may redraw the list, deleting the clicked row.
        QMetaObject::invokeMethod(
            this, [this, action = actions[index]] { m_palette.selectAndPerform(action); },
            Qt::QueuedConnection);
    });
    NotificationCenter::defaultCenter().addObserver(NotificationNames::searchBoxArrowUpKeyEvent,
                                                    this, [this] {
                                                        if (isVisible())
                                                            onSearchBoxArrowUp();
                                                    });
    new KeyboardHandlingViewModifier(this, this);
    palette.context().focusedArea.registerArea(this, FocusArea::results);
    reload();
}

QStringList FileActionResultsView::listedIds() const {
    return m_ids;
}

void FileActionResultsView::reload() {
    const QList<Action> actions = m_palette.filteredActions();
    // Blocked so that clearing and refilling cannot write a changed selection back to the palette.
    const QSignalBlocker blocker(this);
    clear();
    m_ids.clear();
    for (const Action& action : actions) {
        auto* item = new QListWidgetItem(this);
        auto* widget = new ActionRowWidget({action.icon, QColor(), kIconFrameWidth, action.title,
                                            std::nullopt, action.shortcut, kRowPadding});
        widget->describe(item);
        // No width of its own: a list is as wide as its widest row, and every row takes the
        // list's width, so one long title would push every row's right side out of sight.
        item->setSizeHint(QSize(0, widget->sizeHint().height()));
        setItemWidget(item, widget);
        m_ids << action.id;
    }
    syncSelection();
}

void FileActionResultsView::syncSelection() {
    const QSignalBlocker blocker(this);
    const std::optional<Action>& selected = m_palette.selectedAction();
    // An action the filter now hides has no row, so the highlight is cleared but the palette's
    // selection is left as it is.
    const int index = selected ? int(m_ids.indexOf(selected->id)) : -1;
    if (index >= 0)
        setCurrentRow(index);
    else
        clearSelection();
}

void FileActionResultsView::userSelectionChanged() {
    const QList<Action> actions = m_palette.filteredActions();
    const int index = currentRow();
    // A deselected current item is ignored, so losing the highlight never clears the palette's
    // selection.
    if (index >= 0 && index < actions.size() && currentItem()->isSelected())
        m_palette.setSelectedAction(actions[index]);
}

bool FileActionResultsView::isFirstSelected() const {
    const QList<Action> actions = m_palette.filteredActions();
    // Compares the selected action with the first filtered one by Action's equality.
    return !actions.isEmpty() && m_palette.selectedAction() &&
           *m_palette.selectedAction() == actions.first();
}

std::optional<KeyEvent> FileActionResultsView::handleKeyEvent(const KeyEvent& event) {
    const bool plain = event.modifiers() == 0;
    if (plain && event.isReturn() && m_palette.selectedAction()) {
        // Only a listed action runs: the text may have hidden the highlighted one.
        const Action selected = *m_palette.selectedAction();
        if (m_palette.filteredActions().contains(selected)) {
            m_palette.performAction(selected);
            return std::nullopt;
        }
    }
    if (plain && event.keyCode == KeyEvent::UpArrow &&
        (m_palette.filteredActions().isEmpty() || isFirstSelected())) {
        // Up asks for the field's text to be selected, while typing below asks for it not to be,
        // before the characters are appended.
        m_palette.setSelectSearchText(true);
        m_palette.focusSearch();
        return std::nullopt;
    }
    // Only presses whose first character is a letter or digit are redirected; spaces, punctuation
    // and other keys fall through.
    if (plain && !event.characters.isEmpty() &&
        (event.characters.front().isLetter() || event.characters.front().isNumber())) {
        m_palette.setSelectSearchText(false);
        m_palette.focusSearch();
        m_palette.setSearchActions(m_palette.searchActions() + event.characters);
        // Consumed: passed on, the press would reach the field, which now has focus, and
        // type the letter a second time.
        return std::nullopt;
    }
    // Anything unhandled, including Return when the selection is not listed, is passed on.
    return event;
}

void FileActionResultsView::onSearchBoxArrowUp() {
    // Up pressed in the search field moves focus into the list, unless the first row is already
    // the selection.
    if (isFirstSelected())
        return;
    m_palette.focusResults();
}
