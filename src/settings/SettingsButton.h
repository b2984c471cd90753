#pragma once

#include "core/SettingsTypes.h"

#include <QPushButton>

class AppSettings;
class QAction;
class QMenu;

// The one way to open the settings window: stores the tab to show, then opens (or
// raises) the window and brings the program to the front.
class SettingsButton : public QPushButton {
    Q_OBJECT
public:
    SettingsButton(AppSettings& settings, const QString& label, bool iconOnly, SettingsTab tab,
                   QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    bool iconOnly() const { return m_iconOnly; }
    SettingsTab tab() const { return m_tab; }

    void openSettings() { openSettings(m_settings, m_tab); }
    static void openSettings(AppSettings& settings, SettingsTab tab);
    // The same button as a menu entry, titled `label`.
    static QAction* addToMenu(QMenu& menu, AppSettings& settings, const QString& label,
                              SettingsTab tab);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSymbol();

    AppSettings& m_settings;
    QString m_label;
    bool m_iconOnly;
    SettingsTab m_tab;
};
