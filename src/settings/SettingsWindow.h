#pragma once

#include "core/SettingsTypes.h"

#include <QList>
#include <QWidget>

class AppSettings;
class FileAccessManager;
class QTabWidget;
class Updater;

// The settings window: six tabs whose selection is the stored `selectedSettingsTab`,
// every control bound to its setting.
// Choosing a tab stores it; storing another tab (a settings button did) switches to it.
// Ctrl+W closes it, as the desktops' windows close, and so does an Escape that no
// control inside took (a recorder that listens takes it).
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QString title;
        QString symbol;
        SettingsTab tag;
        QString view; // the page's view type
    };
    // In the order shown, which is not the order of the stored values.
    static const QList<Tab>& tabs();

    // `updater` is the update controller's updater; null in a build without updates.
    SettingsWindow(AppSettings& settings, FileAccessManager& fileAccessManager, Updater* updater,
                   QWidget* parent = nullptr);

    SettingsTab selectedTab() const;
    QWidget* page(SettingsTab tab) const;
    QTabWidget* tabWidget() const { return m_tabWidget; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStoredTab();

    AppSettings& m_settings;
    QTabWidget* m_tabWidget;
};
