#pragma once

#include "actions/ActionsContext.h"
#include "actions/AppAction.h"

#include <QWidget>
#include <array>

class QHBoxLayout;
class QVBoxLayout;
class QPushButton;
class SettingsButton;

// The row of buttons at the foot of the launcher: what can be done with the selected
// file while results are shown, or with the home screen's selected row while the home
// screen is shown, each labelled with its key; the settings button at the right end.
// Where one row has no room for every label with its keys the buttons wrap onto a second.
class ActionBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 16;

    struct Button {
        QString label;
        QString help; // empty: none
        std::optional<KeyboardShortcut> shortcut;
        QString identity;
        std::function<void()> effect;
        // The bar's own addition to the standard buttons: its keys are the first to go
        // to the tooltip when the bar runs short of room.
        bool keysFirstToGo = false;
    };

    ActionBarView(ActionsContext context, AppActionSelection& selectedAction,
                  QWidget* parent = nullptr);

    // The buttons of the current state, in order.
    QList<Button> buttons() const;
    QList<QPushButton*> buttonWidgets() const { return m_buttonWidgets; }
    SettingsButton* settingsButton() const { return m_settingsButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<Button> fileButtons() const;
    QList<Button> homeButtons() const;
    void reload();
    void fitLabels();
    static qsizetype buttonsInFirstRow(const QList<int>& widths, int room, int rows);
    bool performKeyEquivalent(const KeyEvent& event);

    ActionsContext m_context;
    AppActionSelection& m_selectedAction;
    QVBoxLayout* m_buttonsLayout;
    std::array<QHBoxLayout*, 2> m_rows;
    QList<QPushButton*> m_buttonWidgets;
    QStringList m_labels; // each button's full label
    QList<bool> m_keysFirstToGo;
    SettingsButton* m_settingsButton;
};
