#pragma once

#include <QObject>
#include <functional>

class AppSettings;
class FileAccessManager;
class FileSearchService;
class FinderManager;
class ManagedObjectContext;
class PreviewPanelManager;

// What the launcher's screens receive from the application delegate, in one place. The
// shell's own objects (update status, updater controller, the delegate) come as the
// QObjects they are, since the screens sit below the shell; their signals and
// properties are what a screen may use.
struct LauncherEnvironment {
    FileAccessManager* fileAccessManager = nullptr;
    AppSettings* settings = nullptr;
    QObject* updateStatusManager = nullptr;
    QObject* updaterController = nullptr;
    FileSearchService* fileSearchService = nullptr;
    FinderManager* finderManager = nullptr;
    ManagedObjectContext* managedObjectContext = nullptr;
    QObject* appDelegate = nullptr;
    // The launcher panel's preview controller, reached when needed: the panel builds
    // the root view before the delegate holds the panel.
    std::function<PreviewPanelManager&()> previewPanelManager;
};
