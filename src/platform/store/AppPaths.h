#pragma once

#include <QString>

// The XDG folders the program keeps its files in, each ending in "/Brindlequay".
// Created on first use; read the environment at each call, so tests may redirect them.
namespace AppPaths {
QString configDir(); // settings and hotkeys
QString dataDir();   // favourites and search history
QString cacheDir();  // the file index
} // namespace AppPaths
