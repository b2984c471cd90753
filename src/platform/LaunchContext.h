#pragma once

#include <QString>

using GAppLaunchContext = struct _GAppLaunchContext;

// A GIO launch context that lets the launched application take the focus: it hands GIO
// `token` (an xdg-activation token, on Wayland) as the startup identifier, or, without
// one, a startup notification made on X11 as GIO asks for it (ended again when the launch
// fails). The caller owns the returned reference.
GAppLaunchContext* makeLaunchContext(const QString& token);
