#pragma once

#include "core/SettingsTypes.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

class AppSettings;
class CheckForUpdatesViewModel;
class QAction;
class QMenu;
class Updater;

// The update section of the tray menu: the version line, "Check for Updates" or
// "Update Available", "About Brindlequay" and a separator. The items follow the
// updater's can-check flag and the shared status manager as they change; of the two
// update items only the one for the state is in the menu.
class CheckForUpdatesView : public QObject {
    Q_OBJECT
public:
    // Appends the section to `menu` (which owns it). "About Brindlequay" calls
    // `openSettings` with the About tab; without one it only stores that tab.
    static CheckForUpdatesView* addTo(QMenu* menu, Updater* updater, AppSettings* settings,
                                      std::function<void(SettingsTab)> openSettings);

    // "Version 1.0.0 (1)", or none when the dictionary lacks a version key or one is
    // not a text.
    static std::optional<QString> versionString(const std::optional<QVariantMap>& info);

    QAction* versionAction() const { return m_version; }
    QAction* checkForUpdatesAction() const { return m_check; }
    QAction* updateAvailableAction() const { return m_updateAvailable; }
    QAction* aboutAction() const { return m_about; }

private:
    CheckForUpdatesView(QMenu* menu, Updater* updater);
    void refresh();

    QMenu* m_menu;
    CheckForUpdatesViewModel* m_viewModel;
    QAction* m_version = nullptr;
    QAction* m_check = nullptr;
    QAction* m_updateAvailable = nullptr;
    QAction* m_about = nullptr;
};
