// The home screen, the actions palette and both states of the action bar, each inside
// the launcher's root view as the panel shows it.
#include "Shot.h"

#include "actions/Action.h"
#include "actions/AppAction.h"
#include "actions/AppActionsView.h"
#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/FolderListing.h"
#include "core/PersistenceController.h"
#include "core/PreviewPanelManager.h"
#include "launcher/LauncherView.h"
#include "platform/updates/Appcast.h"
#include "shell/LauncherScreens.h"
#include "shell/updates/UpdateStatusManager.h"
#include "support/HomeFiles.h"
#include "ui/FocusState.h"

#include <QListWidget>

namespace {

// Creates the entry under HOME, a folder or a file holding one line, and hands its local URL to
// the QUrl overload.
FilePtr makeFile(const QString& relativePath, bool folder = false) {
    return makeFile(QUrl::fromLocalFile(makeHomeEntry(relativePath, folder, "Brindlequay\n")));
}

// The root view together with the update manager it owns, kept so a shot can announce an update.
struct Launcher {
    LauncherView* root;
    UpdateStatusManager* updates;
};

// Settings and update status are created without a parent and then parented to the root, so
// destroying the root frees both.
Launcher makeLauncher() {
    auto* settings = new AppSettings;
    // Onboarding is marked done before the view is built from these settings.
    settings->setOnboarding(OnboardingStep::done);
    auto* updates = new UpdateStatusManager;
    // Static because the environment's lambda returns a reference to it that must outlive every
    // launcher built here; a static can be named in the lambda without a capture.
    static PreviewPanelManager previewManager;
    LauncherEnvironment environment;
    environment.settings = settings;
    environment.updateStatusManager = updates;
    environment.fileSearchService = &fileSearchService();
    environment.finderManager = &finderManager();
    environment.managedObjectContext = &PersistenceController::shared().viewContext();
    environment.previewPanelManager = []() -> PreviewPanelManager& { return previewManager; };
    auto* root = new LauncherView(std::move(environment));
    settings->setParent(root);
    updates->setParent(root);
    installActionScreens(*root);
    return {root, updates};
}

void addFavorites(FileBrowserModel& model) {
    // toggleFavorite on a file already present would remove it, so the sample set is added only
    // when there are no favourites yet.
    if (!model.favorites().isEmpty())
        return;
    for (const auto& [path, folder] :
         std::vector<std::pair<QString, bool>>{{"Music", true},
                                               {"Pictures/Holiday in Lisbon, summer 2025 — all "
                                                "the photos from the trip.jpg",
                                                false},
                                               {"Projects", true},
                                               {"Documents/Quarterly report.pdf", false},
                                               {"Downloads", true}})
        model.toggleFavorite(makeFile(path, folder));
}

// The AppActionsView found among the children of the root's home screen slot, or null if none is
// there.
AppActionsView* homeScreen(LauncherView* root) {
    return root->homeScreenSlot()->findChild<AppActionsView*>();
}

// The home list takes the keyboard: the action bar shows the selected row's buttons.
bool focusHomeList(QWidget* widget, const QString& rowId) {
    auto* root = static_cast<LauncherView*>(widget);
    AppActionsView* home = homeScreen(root);
    // Takes the first row whose id begins with the prefix, e.g. "favorite_" matches any favourite
    // row; with no match the selection is left as it was.
    for (const AppAction& row : home->buildActions())
        if (row.id.startsWith(rowId)) {
            root->findChild<AppActionSelection*>()->setValue(row);
            break;
        }
    // Focus moves to the results area even when no row matched, and the function always reports
    // true.
    root->setFocusedArea(FocusArea::results);
    return true;
}

FileList sampleResults() {
    return {makeFile("Documents/Quarterly report.pdf"), makeFile("Documents/notes.txt"),
            makeFile("Documents/Receipts", true)};
}

// Each entry gives a shot name, a function building the widget and a check run on it; empty braces
// mean no check.
const ShotRegistration registration({
    {QStringLiteral("actions-home-fresh"),
     [] { return std::unique_ptr<QWidget>(makeLauncher().root); },
     [](QWidget* widget) {
         // The fresh home screen with the keyboard in the search box.
         static_cast<LauncherView*>(widget)->setFocusedArea(FocusArea::search);
         return true;
     }},
    {QStringLiteral("actions-home-favorites-update"),
     [] {
         Launcher launcher = makeLauncher();
         addFavorites(launcher.root->model());
         // Announces an available update, which the check below expects as the first home row.
         launcher.updates->markUpdateAvailable(AppcastItem{"210", "2.1", {}, {}, {}, {}});
         return std::unique_ptr<QWidget>(launcher.root);
     },
     [](QWidget* widget) {
         auto* root = static_cast<LauncherView*>(widget);
         // True only when the update row heads the home list, and then the selection moves to a
         // favourite row.
         return homeScreen(root)->buildActions().first().id == u"appUpdate" &&
                focusHomeList(widget, QStringLiteral("favorite_"));
     }},
    {QStringLiteral("actions-bar-home-recent-search"),
     [] { return std::unique_ptr<QWidget>(makeLauncher().root); },
     [](QWidget* widget) { return focusHomeList(widget, QStringLiteral("recentSearch_")); }},
    {QStringLiteral("actions-bar-file"),
     [] {
         Launcher launcher = makeLauncher();
         FileBrowserModel& model = launcher.root->model();
         // Search text, results and a status counting them (three here) are set on the model
         // directly, so no search runs.
         model.setSearchText(QStringLiteral("re"));
         const FileList files = sampleResults();
         model.setResults(files, ResultType::search);
         model.setSearchStatus(SearchStatus::results(files.size()));
         return std::unique_ptr<QWidget>(launcher.root);
     },
     [](QWidget* widget) {
         static_cast<LauncherView*>(widget)->setFocusedArea(FocusArea::results);
         return true;
     }},
    {QStringLiteral("actions-bar-file-manager-window"),
     [] {
         Launcher launcher = makeLauncher();
         FileBrowserModel& model = launcher.root->model();
         const FileList windows{makeFile("Documents/Receipts", true), makeFile("Projects", true)};
         model.setResults(windows, ResultType::browseFinderWindows);
         model.setRoot(true);
         model.setSearchStatus(SearchStatus::results(windows.size()));
         // Checked first because toggleFavorite on a file that is already a favourite would remove
         // it.
         if (!isFavorite(model, *windows.first()))
             model.toggleFavorite(windows.first());
         return std::unique_ptr<QWidget>(launcher.root);
     },
     [](QWidget* widget) {
         static_cast<LauncherView*>(widget)->setFocusedArea(FocusArea::results);
         return true;
     }},
    {QStringLiteral("actions-palette"),
     [] {
         Launcher launcher = makeLauncher();
         FileBrowserModel& model = launcher.root->model();
         const FileList files = sampleResults();
         model.setResults(files, ResultType::search);
         model.setSearchStatus(SearchStatus::results(files.size()));
         // The first result is selected before the actions palette is opened on it.
         model.setSelectedFile(files.first());
         model.setShowActions(true);
         return std::unique_ptr<QWidget>(launcher.root);
     },
     {}},
});

} // namespace
