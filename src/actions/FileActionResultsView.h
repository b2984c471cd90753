#pragma once

#include "ui/KeyboardHandling.h"

#include "actions/ActionList.h"

class FileActionsView;
struct Action;

// The palette's list of actions, with each action's shortcut drawn at the row's end.
class FileActionResultsView : public ActionList, public KeyboardHandling {
    Q_OBJECT
public:
    static constexpr int kRowPadding = 12;
    static constexpr int kIconFrameWidth = 30;

    FileActionResultsView(FileActionsView& palette, QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("FileActionResultsView"); }
    std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) override;
    void onSearchBoxArrowUp();

    // The ids of the listed rows, in order.
    QStringList listedIds() const;

private:
    void reload();
    void syncSelection();
    void userSelectionChanged();
    bool isFirstSelected() const;

    FileActionsView& m_palette;
    QStringList m_ids;
};
