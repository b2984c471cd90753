/*
 * Defines the fixed list of launcher actions and the tests that decide which ones apply to a file.
 * Each entry holds an id, a label, an image name, an empty field, an optional keyboard shortcut, a
 * function run on the model with the chosen file, and a predicate on the model and file.
 * allActions builds the list once, on its first call, and returns that same list afterwards, and
 * qHash uses only the id.
 */
#include "actions/Action.h"

#include "core/File.h"
#include "core/FileBrowserModel.h"
#include "core/FinderManager.h"
#include "core/FinderResults.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QHash>

// Hashes the id alone, so actions with equal ids hash alike whatever else differs.
size_t qHash(const Action& action, size_t seed) {
    return qHash(action.id, seed);
}

// Linear scan of the model's favorites comparing exact path strings; a favorite without a path
// never matches.
bool isFavorite(const FileBrowserModel& model, const File& file) {
    for (const FavoritePtr& favorite : model.favorites()) {
        const std::optional<QString> path = favorite->path();
        if (path && *path == file.path())
            return true;
    }
    return false;
}

namespace {

bool always(const FileBrowserModel&, const File&) {
    return true;
}

// A folder listed at the top level of the file-manager windows.
bool isFinderWindowFolder(const FileBrowserModel& model, const File& file) {
    return model.resultType() == ResultType::browseFinderWindows && model.root() &&
           file.isDirectory();
}

// Body that does nothing, used by Preview and by the last entry.
void nothing(FileBrowserModel&, const FilePtr&) {}

QList<Action> makeActions() {
    // Base modifier of the shortcuts, with Shift or Control added for some. Add and Remove
    // Favorites share Command+Control+T and run the same toggle, but their predicates are
    // opposite, so for any file just one of them applies.
    const auto command = KeyEvent::Command;
    return {
        {QStringLiteral("open"),
         QStringLiteral("Open"),
         QStringLiteral("door.right.hand.open"),
         {},
         std::nullopt,
         [](FileBrowserModel&, const FilePtr& file) {
             // Opens the file's path as a local-file URL.
             Workspace::openUrl(QUrl::fromLocalFile(file->path()));
         },
         always},
        {QStringLiteral("show_in_finder"),
         QStringLiteral("Show in File Manager"),
         QStringLiteral("folder"),
         {},
         KeyboardShortcut{QStringLiteral("\r"), command},
         [](FileBrowserModel&, const FilePtr& file) { file->showInFinder(); },
         always},
        {QStringLiteral("close"),
         QStringLiteral("Close File Manager Window"),
         QStringLiteral("xmark.circle"),
         {},
         KeyboardShortcut{QStringLiteral("w"), command},
         [](FileBrowserModel& model, const FilePtr& file) {
             FinderResults::closeWindowAndList(finderManager(), model, file->path());
         },
         isFinderWindowFolder},
        {QStringLiteral("close_all"),
         QStringLiteral("Close All File Manager Windows"),
         QStringLiteral("xmark.circle"),
         {},
         KeyboardShortcut{QStringLiteral("w"), command | KeyEvent::Shift},
         [](FileBrowserModel& model, const FilePtr&) {
             FinderResults::closeAllWindowsAndList(finderManager(), model);
         },
         isFinderWindowFolder},
        {QStringLiteral("quick_look"),
         QStringLiteral("Preview"),
         QStringLiteral("doc.text.magnifyingglass"),
         {},
         KeyboardShortcut{QStringLiteral("y"), command},
         nothing,
         [](const FileBrowserModel&, const File& file) { return !file.isDirectory(); }},
        {QStringLiteral("copy"),
         QStringLiteral("Copy"),
         QStringLiteral("doc.on.doc"),
         {},
         KeyboardShortcut{QStringLiteral("c"), command},
         [](FileBrowserModel&, const FilePtr& file) {
             // Success is silent; a failure is only printed.
             if (const std::optional<Error> error = copyToClipboard(*file))
                 printLine(QStringLiteral("Error copying file to clipboard: ") +
                           error->localizedDescription());
         },
         always},
        {QStringLiteral("add_favorite"),
         QStringLiteral("Add to Favorites"),
         QStringLiteral("star.fill"),
         {},
         KeyboardShortcut{QStringLiteral("t"), command | KeyEvent::Control},
         [](FileBrowserModel& model, const FilePtr& file) { model.toggleFavorite(file); },
         [](const FileBrowserModel& model, const File& file) { return !isFavorite(model, file); }},
        {QStringLiteral("remove_favorite"),
         QStringLiteral("Remove from Favorites"),
         QStringLiteral("star.slash.fill"),
         {},
         KeyboardShortcut{QStringLiteral("t"), command | KeyEvent::Control},
         [](FileBrowserModel& model, const FilePtr& file) { model.toggleFavorite(file); },
         [](const FileBrowserModel& model, const File& file) { return isFavorite(model, file); }},
        {QStringLiteral("more"),
         QStringLiteral("Stay tuned for more"),
         QStringLiteral("ellipsis"),
         {},
         std::nullopt,
         nothing,
         always},
    };
}

} // namespace

// The static is built on the first call, once even under concurrent callers as C++ guarantees;
// every later call returns the same list.
const QList<Action>& Action::allActions() {
    static const QList<Action> actions = makeActions();
    return actions;
}
