#pragma once

#include <QString>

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

// Creates the three names with their defaults in the shared hotkey service; later
// calls do nothing. Reading any name above calls it.
void registerAll();

// Whether `text` is one of the three names; creates nothing.
bool isName(const QString& text);

} // namespace HotkeyNames
