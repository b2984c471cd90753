#pragma once

#include "actions/ActionsContext.h"
#include "actions/AppAction.h"

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class SettingsButton;

// The row of buttons at the foot of the launcher: what can be done with the selected
// file while results are shown, or with the home screen's selected row while the home
// screen is shown, each labelled with its key; the settings button at the right end.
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
    bool performKeyEquivalent(const KeyEvent& event);

    ActionsContext m_context;
    AppActionSelection& m_selectedAction;
    QHBoxLayout* m_buttonsLayout;
    QList<QPushButton*> m_buttonWidgets;
    QStringList m_labels; // each button's full label
    SettingsButton* m_settingsButton;
};
