/*
 * Returns "xcb" only on a GNOME Wayland session where DISPLAY is set, and empty otherwise, also
 * whenever QT_QPA_PLATFORM is non-empty.
 */
#include "shell/QtPlatformChoice.h"

#include <QStringList>

QByteArray preferredQtPlatform(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    const bool wayland =
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland") ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // XDG_CURRENT_DESKTOP is a colon list: "ubuntu:GNOME" gives two entries, and the second
    // matches GNOME regardless of case.
    const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const bool gnome = desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    // Without Xwayland (DISPLAY unset) native Wayland is all there is.
    if (wayland && gnome && !environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}
