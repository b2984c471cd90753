#pragma once

#include "actions/Action.h"
#include "actions/ActionsContext.h"

#include <QWidget>

class FileActionResultsView;
class FileActionSearchView;

// The actions palette: a search field over the file actions that apply to the selected
// file. Typing narrows the list by title; Return, a click or an action's own shortcut
// runs it, and running any action closes the palette (`FileBrowserModel.showActions`).
// It owns the palette's state; each opening starts afresh.
class FileActionsView : public QWidget {
    Q_OBJECT
public:
    explicit FileActionsView(ActionsContext context, QWidget* parent = nullptr);

    const QString& searchActions() const { return m_searchActions; }
    // A new search text lists its matches with the first of them selected, so Return never
    // runs an action that the text has hidden.
    void setSearchActions(const QString& text);
    bool selectSearchText() const { return m_selectSearchText; }
    void setSelectSearchText(bool select) { m_selectSearchText = select; }
    const std::optional<Action>& selectedAction() const { return m_selectedAction; }
    void setSelectedAction(const std::optional<Action>& action);

    // The actions that apply to the selected file and whose titles contain the search
    // text (the user's locale, any case); empty without a selected file.
    QList<Action> filteredActions() const;

    void submitSearch();
    void dismiss();
    void performAction(const Action& action);
    void selectAndPerform(const Action& action);
    void focusSearch();
    void focusResults();
    // Starts afresh, selects the first action and moves focus to the list a turn later;
    // run at each opening (`showActions` becoming true).
    void onAppear();

    FileActionSearchView* searchView() const { return m_searchView; }
    FileActionResultsView* resultsView() const { return m_resultsView; }
    const ActionsContext& context() const { return m_context; }

signals:
    void searchActionsChanged();
    void selectedActionChanged();
    void filteredActionsChanged();

private:
    bool performKeyEquivalent(const KeyEvent& event);

    ActionsContext m_context;
    QString m_searchActions;
    bool m_selectSearchText = true;
    std::optional<Action> m_selectedAction;
    FileActionSearchView* m_searchView;
    FileActionResultsView* m_resultsView;
};
