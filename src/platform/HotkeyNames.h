#pragma once

#include <QString>

// The program's three global hotkeys. Each name is also its key in the hotkey storage.
namespace HotkeyNames {

const QString& launchBrindlequay();           // Control-Space by default
const QString& loadSelectedFilesFromFinder(); // Option-S by default
const QString& browseFinderWindows();         // Option-F by default

// Creates the three names with their defaults in the shared hotkey service; later
// calls do nothing. Reading any name above calls it.
void registerAll();

// Whether `text` is one of the three names; creates nothing.
bool isName(const QString& text);

} // namespace HotkeyNames
