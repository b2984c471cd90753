#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

// The Qt platform plugin the program asks for before it starts, or empty to leave Qt's
// own choice. On GNOME's Wayland session the panel runs through Xwayland: there GNOME
// centres it, keeps it above other windows and hands it the keyboard, while as a
// native Wayland client GNOME Shell 43 places it where it likes, below the others,
// without the keyboard. A platform the user set (QT_QPA_PLATFORM) always stands.
QByteArray preferredQtPlatform(const QProcessEnvironment& environment);
