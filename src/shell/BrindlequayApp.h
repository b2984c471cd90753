#pragma once

#include "ui/NotificationNames.h"

#include "core/CodableAppStorage.h"
#include "platform/Installed.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "shell/GlobalShortcut.h"
#include "shell/LaunchRequest.h"

#include <QObject>
#include <QPointer>
#include <memory>

class BrindlequayAppDelegate;
class CheckForUpdatesView;
class PreviewPanelWindow;
class QMenu;
class TrayMenu;
class QSystemTrayIcon;
class TrayHostWatcher;

// The program: the hotkey service, its delegate, the tray item with its menu (present while
// `showMenuBarIcon` is on and a tray host is there), the settings window and the global
// hotkeys' handlers.
class BrindlequayApp : public QObject {
    Q_OBJECT
public:
    static inline const QString& selectedFilesFromFinderNotification =
        NotificationNames::selectedFilesFromFinder;
    static inline const QString& browseFinderWindowsNotification =
        NotificationNames::browseFinderWindows;

    BrindlequayApp();
    ~BrindlequayApp() override;

    BrindlequayAppDelegate& appDelegate() const { return *m_appDelegate; }
    // Null until a tray host has appeared.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    TrayMenu& menu() const { return *m_menu; }

    // Runs the delegate's launch steps, the first now, the second from the event loop,
    // and then what the launch asked for.
    void launch(const LaunchRequest& request = {});
    // What a launch asked for: the panel, a hotkey's handler, Settings, or quitting.
    void handle(const LaunchRequest& request);
    // Another launch of the program while this one runs.
    void reopen();

    void openLauncher();
    void quit();

    void registerGlobalShortcuts();
    // The handler of the hotkey `name`, as a press would run it.
    void runHotkey(const QString& name);
    void onLaunchBrindlequay();
    void onLoadSelectedFilesFromFinder();
    void onBrowseFinderWindows();
    void postAndShowLauncher(const QString& notification);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void menuBarContent();
    void addUpdateSection(QMenu& menu);
    QKeySequence launchShortcut() const;
    void createTrayIcon();
    void updateTrayVisibility();

    // Built first and its handlers registered before the delegate builds the slow
    // objects, so a hotkey pressed in the first moments after start is not lost.
    Installed<GlobalHotkeyService> m_hotkeys;
    // The desktop's shared preview window, which the launcher's previews drive.
    std::unique_ptr<PreviewPanelWindow> m_previewPanel;
    std::unique_ptr<BrindlequayAppDelegate> m_appDelegate;
    CodableAppStorage<AppSettingsData> m_appSettings;
    GlobalShortcut m_launchBrindlequay;
    std::unique_ptr<TrayMenu> m_menu;
    QPointer<CheckForUpdatesView> m_updateSection;
    std::unique_ptr<TrayHostWatcher> m_trayHosts;
    QSystemTrayIcon* m_trayIcon = nullptr;
};
