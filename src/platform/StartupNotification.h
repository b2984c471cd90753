#pragma once

#include <QString>

// Startup notification on X11 (the freedesktop startup-notification protocol): the
// identifier that lets a program the user starts from here, or a window another program
// opens on our behalf, take the focus. It carries the X server's time now, which the
// window manager weighs against the user's last input; announcing it on the root window
// lets the window manager (and, through it, native Wayland clients under Xwayland's
// compositor) know the launch. Main thread only.
namespace StartupNotification {

// A new launch of `name`, announced; empty off X11.
QString begin(const QString& name);
// Ends the launch `id` when nothing will take it up (the launch failed).
void end(const QString& id);

} // namespace StartupNotification
