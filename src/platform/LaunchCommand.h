#pragma once

#include <QString>

// What starts the program, for what the program writes down for later: the desktop's
// shortcuts, the autostart entry, the hints.
namespace LaunchCommand {

// The absolute path of the `brindlequay` command. The launcher that started this
// process names itself as the first argument; started any other way, the program names
// itself.
QString program();

} // namespace LaunchCommand
