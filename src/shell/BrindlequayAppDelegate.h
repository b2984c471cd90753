#pragma once

#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/IndexRulesSync.h"
#include "core/PersistenceController.h"
#include "core/TrayStatus.h"
#include "core/TypedPathLookup.h"
#include "platform/Installed.h"
#include "platform/index/FileIndex.h"
#include "shell/updates/UpdateStatusManager.h"

#include <QObject>
#include <memory>

class AppSettings;
class FileAccessManager;
class FloatingPanel;
class UpdaterController;
class QWidget;

// Owns the program's long-lived objects and the launcher panel, shows the panel at
// launch while onboarding is unfinished, hides it when the program loses the
// active state, and shows it again when the program is launched once more. Each
// long-lived object is built here, after those it uses, and is what its `shared()`
// returns while the delegate lives; only the hotkey service comes before, from
// BrindlequayApp, so the hotkeys are taken before these are built.
class BrindlequayAppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int kShowLauncherDelayMs = 100;

    BrindlequayAppDelegate();
    ~BrindlequayAppDelegate() override;

    FileAccessManager& fileAccessManager() const { return *m_fileAccessManager; }
    AppSettings& settings() const { return *m_settings; }
    UpdaterController& updaterController() const { return *m_updaterController; }

    // The launcher panel, created (with its root view) on first use.
    FloatingPanel& launcher();
    bool hasLauncher() const { return m_launcher != nullptr; }

    // Shows the launcher 0.1 s from now; every call schedules its own showing.
    void showLauncher();
    // Centres the panel, brings it to the front with the keyboard, at once.
    void presentLauncher();
    QWidget* makeLauncherRootView();

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationDidResignActive();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

private:
    // The file index keeps itself complete and fresh from launch on, in the background,
    // so the first search finds everything.
    Installed<FileIndex> m_fileIndex;
    IndexRulesSync m_indexRules;
    Installed<PersistenceController> m_persistence;
    Installed<TypedPathLookup> m_typedPaths;
    Installed<FileSearchService> m_fileSearchService;
    Installed<FinderManager> m_finderManager;
    Installed<TrayStatus> m_trayStatus;
    // Before the updater, which reports to it from the start.
    Installed<UpdateStatusManager> m_updateStatus;
    std::unique_ptr<FileAccessManager> m_fileAccessManager;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<UpdaterController> m_updaterController;
    std::unique_ptr<FloatingPanel> m_launcher;
};
