#pragma once

#include "platform/Error.h"

#include <QString>
#include <optional>

// Launching at login through the desktop's autostart folder: an entry
// `$XDG_CONFIG_HOME/autostart/brindlequay.desktop` that runs the program. These read and
// write that file, so they belong off the UI thread.
namespace LoginItem {

QString desktopFilePath();
// The entry's text for `program`, an absolute path.
QString desktopEntry(const QString& program);
// Whether the entry exists and is not switched off with `Hidden=true`.
bool isEnabled();
// Writes the entry for `program` (normally the running program's own path), or removes it.
std::optional<Error> setEnabled(bool enabled, const QString& program);

} // namespace LoginItem
