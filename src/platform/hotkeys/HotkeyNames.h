#pragma once

#include "platform/keys/Shortcut.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The program's three global hotkeys. Each name is also its key in the hotkey storage.
namespace HotkeyNames {

const QString& launchBrindlequay();           // Super+Space by default
const QString& loadSelectedFilesFromFinder(); // none by default
const QString& browseFinderWindows();         // none by default

// How the desktop's own shortcut settings list the hotkey of `name`.
QString title(const QString& name);
// What to bind in a desktop's keyboard settings for `name`: the program, with the
// name unless it is the launch hotkey (a plain second launch shows the panel).
QString commandLine(const QString& name);

// The three names with their defaults, in the order the hotkey service creates them.
const std::vector<std::pair<QString, std::optional<Shortcut>>>& withDefaults();

// Whether `text` is one of the three names; creates nothing.
bool isName(const QString& text);

} // namespace HotkeyNames
