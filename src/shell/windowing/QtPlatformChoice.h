#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

// The Qt platform plugin the program asks for before it starts, or empty to leave Qt's
// own choice. On GNOME's Wayland session the panel runs through Xwayland: there GNOME
// centres it, keeps it above other windows and hands it the keyboard, while as a
// native Wayland client GNOME Shell 43 places it where it likes, below the others,
// without the keyboard. KWin (Plasma 5.27) treats a native panel the same way, and lists
// it in the taskbar too; through Xwayland it is centred, above, off the taskbar and
// active, and the hotkeys still come through the portal. On sway and KDE the tray menu
// needs it as well: a native Wayland popup with no window of the program shown comes up
// as a window of its own, an X11 one as a menu. A platform the user set
// (QT_QPA_PLATFORM) always stands.
QByteArray preferredQtPlatform(const QProcessEnvironment& environment);
