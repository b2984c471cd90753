#pragma once

#include <functional>

class AppSettings;
class FileAccessManager;
class FileSearchService;
class FinderManager;
class ManagedObjectContext;
class PreviewPanelManager;
class UpdateStatusManager;
class UpdaterController;

// What the launcher's screens receive from the application delegate, in one place. The
// shell's own objects (update status, updater controller) are only named here: the
// screens sit below the shell, and only the shell's own screens use them.
struct LauncherEnvironment {
    FileAccessManager* fileAccessManager = nullptr;
    AppSettings* settings = nullptr;
    UpdateStatusManager* updateStatusManager = nullptr;
    UpdaterController* updaterController = nullptr;
    FileSearchService* fileSearchService = nullptr;
    FinderManager* finderManager = nullptr;
    ManagedObjectContext* managedObjectContext = nullptr;
    // The launcher panel's preview controller, reached when needed: the panel builds
    // the root view before the delegate holds the panel.
    std::function<PreviewPanelManager&()> previewPanelManager;
};
