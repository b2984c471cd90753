#pragma once

#include <QProcessEnvironment>

// Whether the session runs on a Wayland compositor, whichever Qt platform the program
// itself uses. A sway started from a console has XDG_SESSION_TYPE=tty, so the
// compositor's socket counts too.
bool isWaylandSession(const QProcessEnvironment& environment);
