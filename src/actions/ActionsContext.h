#pragma once

#include "ui/FocusState.h"
#include "ui/KeyboardShortcut.h"

#include <QString>
#include <functional>
#include <optional>

class AppSettings;
class FileBrowserModel;
class FileSearchService;
class FinderManager;
class ManagedObjectContext;
class PreviewPanelManager;

// What the palette, the action bar and the home screen work on, handed down by the
// launcher that hosts them. The parts that live in the program's shell (updates, the
// recorded hotkeys, the panel's preview) come as functions; an unset one means that the
// part is absent.
struct ActionsContext {
    FileBrowserModel& model;
    AppSettings& settings;
    FocusState& focusedArea;
    FileSearchService& fileSearchService;
    FinderManager& finderManager;
    // The object store's context of the recent searches.
    ManagedObjectContext& moc;

    // The launcher panel's preview controller.
    std::function<PreviewPanelManager&()> previewPanelManager;
    std::function<bool()> updateAvailable;
    std::function<std::optional<QString>()> newVersion;
    std::function<void()> checkForUpdates;
    // The shortcut recorded for a global hotkey name; none when it has none.
    std::function<std::optional<KeyboardShortcut>(const QString& hotkeyName)> hotkey;
};
