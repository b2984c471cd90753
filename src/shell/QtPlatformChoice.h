#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

// The Qt platform plugin the program asks for before it starts, or empty to leave Qt's
// own choice. On GNOME's Wayland session the panel runs through Xwayland: there GNOME
// centres it, keeps it above other windows and hands it the keyboard, while as a
// native Wayland client GNOME Shell 43 places it where it likes, below the others,
// without the keyboard. On sway the same holds for the tray menu: a native Wayland
// popup with no window of the program shown comes up as a tiled window, an X11 one as a
// menu. A platform the user set (QT_QPA_PLATFORM) always stands.
QByteArray preferredQtPlatform(const QProcessEnvironment& environment);
