#pragma once

#include <QString>

namespace DamagedFile {

// Renames the unusable file at `path` (and its SQLite journal files, when `companions`)
// to "<path>.damaged-<time>" beside it, where the user finds it; it is never deleted.
// Returns the new path, or an empty one when it could not be moved.
QString moveAside(const QString& path, bool companions = false);

} // namespace DamagedFile
