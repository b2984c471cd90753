/*
 * Builds one ActionsContext from the root view and its environment, then hands it to the home
 * screen, the action bar and the actions palette. The update callbacks are filled in only when the
 * update objects exist. The home screen and the action bar share one AppActionSelection. After
 * wiring, the home screen reloads whenever the update status or any global shortcut changes.
 */
#include "shell/LauncherScreens.h"

#include "actions/ActionBarView.h"
#include "actions/AppActionsView.h"
#include "actions/FileActionsView.h"
#include "actions/SelectedFilesView.h"
#include "launcher/LauncherView.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/updates/Updater.h"
#include "shell/GlobalShortcut.h"
#include "shell/updates/UpdateStatusManager.h"
#include "shell/updates/UpdaterController.h"

void installActionScreens(LauncherView& root) {
    const LauncherEnvironment& environment = root.environment();
    UpdateStatusManager* updates = environment.updateStatusManager;
    UpdaterController* updater = environment.updaterController;

    // The four empty braces leave the update and hotkey callbacks empty for now. Settings, file
    // search, finder and managed object context are dereferenced here, so the environment must
    // hold them non-null; the preview panel manager goes in as a pointer.
    ActionsContext context{root.model(),
                           *environment.settings,
                           root.focusState(),
                           *environment.fileSearchService,
                           *environment.finderManager,
                           *environment.managedObjectContext,
                           environment.previewPanelManager,
                           {},
                           {},
                           {},
                           {}};
    // With no status manager, updateAvailable and newVersion stay empty std::function objects, and
    // checkForUpdates stays empty when there is no updater.
    if (updates) {
        context.updateAvailable = [updates] { return updates->updateAvailable(); };
        context.newVersion = [updates] { return updates->newVersion(); };
    }
    if (updater)
        context.checkForUpdates = [updater] { updater->updater()->checkForUpdates(); };
    // The shortcut is looked up by name on every call, so a changed binding shows on the next
    // call; a name with no sequence yields nullopt.
    context.hotkey = [](const QString& name) -> std::optional<KeyboardShortcut> {
        const std::optional<QKeySequence> sequence = GlobalShortcut(name).keyboardShortcut();
        return sequence ? KeyboardShortcut::fromKeySequence(*sequence) : std::nullopt;
    };

    // Parented to root, so root deletes it. Home and action bar take the same object by reference
    // and so work on the same selected row.
    auto* selectedAction = new AppActionSelection(&root);
    auto* home = new AppActionsView(QStringLiteral("AppActionsView"), context, *selectedAction);
    root.setHomeScreen(home);
    root.setActionBar(new ActionBarView(context, *selectedAction));
    root.setActionsPalette(new FileActionsView(context), new SelectedFilesView(root.model()));

    // Home is the context object of each connection, so Qt drops them when home is destroyed.
    if (updates) {
        QObject::connect(updates, &UpdateStatusManager::updateAvailableChanged, home,
                         &AppActionsView::reload);
        QObject::connect(updates, &UpdateStatusManager::newVersionChanged, home,
                         &AppActionsView::reload);
    }
    // context.hotkey reads a shortcut only when called, so any change of a global shortcut reloads
    // the home screen.
    QObject::connect(&GlobalHotkeyService::shared(), &GlobalHotkeyService::shortcutChanged, home,
                     &AppActionsView::reload);
}
