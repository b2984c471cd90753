#include "platform/hotkeys/SessionHotkeyBackend.h"

#include "platform/LaunchCommand.h"
#include "platform/SessionType.h"
#include "platform/hotkeys/GnomeHotkeyBackend.h"
#include "platform/hotkeys/PortalHotkeyBackend.h"
#include "platform/hotkeys/X11HotkeyBackend.h"

#include <QGuiApplication>

namespace SessionHotkeyBackend {

namespace {

bool isGnome() {
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

} // namespace

std::unique_ptr<HotkeyBackend> create() {
    // GNOME offers no hotkey portal, and on Xorg its own grabs win over ours unseen.
    if (isGnome()) {
        if (auto gnome = GnomeHotkeyBackend::create(LaunchCommand::program()))
            return gnome;
    }
    const bool wayland = isWaylandSession(QProcessEnvironment::systemEnvironment()) ||
                         (qGuiApp && qGuiApp->platformName().startsWith(QLatin1String("wayland")));
    if (wayland) {
        QString appId = QGuiApplication::desktopFileName();
        if (appId.isEmpty())
            appId = QStringLiteral("brindlequay");
        // Xwayland grabs would fire only while an X window has the focus: none at all
        // is the honest answer without the portal.
        return PortalHotkeyBackend::create(appId);
    }
    return X11HotkeyBackend::create();
}

} // namespace SessionHotkeyBackend
