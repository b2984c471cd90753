#include "platform/HotkeyBackend.h"

#include "platform/PortalHotkeyBackend.h"
#include "platform/X11HotkeyBackend.h"

#include <QGuiApplication>

std::unique_ptr<HotkeyBackend> HotkeyBackend::createForSession() {
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         (qGuiApp && qGuiApp->platformName().startsWith(QLatin1String("wayland")));
    if (wayland) {
        QString appId = QGuiApplication::desktopFileName();
        if (appId.isEmpty())
            appId = QStringLiteral("brindlequay");
        if (auto portal = PortalHotkeyBackend::create(appId))
            return portal;
    }
    // On Wayland without the portal, XWayland grabs still catch presses over X windows.
    return X11HotkeyBackend::create();
}
