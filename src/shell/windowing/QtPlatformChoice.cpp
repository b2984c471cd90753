#include "shell/windowing/QtPlatformChoice.h"

#include "platform/SessionType.h"

#include <QStringList>

QByteArray preferredQtPlatform(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const bool gnome = desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    const bool kde = desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    // sway leaves XDG_CURRENT_DESKTOP to the user, but always sets its own socket.
    const bool sway = desktops.contains(QLatin1String("sway"), Qt::CaseInsensitive) ||
                      !environment.value(QStringLiteral("SWAYSOCK")).isEmpty();
    // Without Xwayland (DISPLAY unset) native Wayland is all there is.
    if (isWaylandSession(environment) && (gnome || kde || sway) &&
        !environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}
