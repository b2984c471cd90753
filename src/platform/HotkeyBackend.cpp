/*
 * Holds the parts that every hotkey backend shares: a default of no problem, a message printed
 * once for each combination another program holds, and the choice of backend for the running
 * session. `createForSession` tries the GNOME backend on GNOME, then the portal on Wayland, then
 * X11 key grabs; each `create` may return none.
 */
#include "platform/HotkeyBackend.h"

#include "platform/GnomeHotkeyBackend.h"
#include "platform/KeyEvent.h"
#include "platform/LaunchCommand.h"
#include "platform/Log.h"
#include "platform/PortalHotkeyBackend.h"
#include "platform/SessionType.h"
#include "platform/X11HotkeyBackend.h"

#include <QGuiApplication>

namespace {

bool isGnome() {
    // The variable can list several desktops separated by colons, so "ubuntu:GNOME" counts as
    // GNOME.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

QString describe(const Shortcut& shortcut) {
    QStringList parts;
    // Command is shown as "Ctrl" and Control as "Super". For example, key code 49 with Command and
    // Shift gives "Ctrl+Shift+key code 49".
    if (shortcut.modifierFlags & KeyEvent::Command)
        parts << QStringLiteral("Ctrl");
    if (shortcut.modifierFlags & KeyEvent::Option)
        parts << QStringLiteral("Alt");
    if (shortcut.modifierFlags & KeyEvent::Shift)
        parts << QStringLiteral("Shift");
    if (shortcut.modifierFlags & KeyEvent::Control)
        parts << QStringLiteral("Super");
    parts << QStringLiteral("key code %1").arg(shortcut.keyCode);
    return parts.join(QLatin1Char('+'));
}

} // namespace

std::optional<HotkeyProblem> HotkeyBackend::problem(const QString&) const {
    return std::nullopt;
}

void HotkeyBackend::reportTaken(const QString& name, const Shortcut& shortcut) {
    // The key joins the name, key code and flags, so the message repeats only for another name or
    // another combination.
    const QString key =
        QStringLiteral("%1/%2/%3").arg(name).arg(shortcut.keyCode).arg(shortcut.modifierFlags);
    if (m_reported.contains(key))
        return;
    m_reported.insert(key);
    printLine(QStringLiteral("The global hotkey %1 for \"%2\" is already taken by another program.")
                  .arg(describe(shortcut), name));
}

std::unique_ptr<HotkeyBackend> HotkeyBackend::createForSession() {
    // GNOME offers no hotkey portal, and on Xorg its own grabs win over ours unseen.
    if (isGnome()) {
        // If the GNOME backend cannot be created, the session checks below choose another backend.
        if (auto gnome = GnomeHotkeyBackend::create(LaunchCommand::program()))
            return gnome;
    }
    // Wayland is detected either from the environment or from Qt's platform plugin name, for
    // example "wayland-egl".
    const bool wayland = isWaylandSession(QProcessEnvironment::systemEnvironment()) ||
                         (qGuiApp && qGuiApp->platformName().startsWith(QLatin1String("wayland")));
    if (wayland) {
        // The portal needs an application id; the desktop file name is used, or a fixed name when
        // Qt has none.
        QString appId = QGuiApplication::desktopFileName();
        if (appId.isEmpty())
            appId = QStringLiteral("brindlequay");
        // Xwayland grabs would fire only while an X window has the focus: none at all
        // is the honest answer without the portal.
        return PortalHotkeyBackend::create(appId);
    }
    // Neither GNOME nor Wayland: X11 key grabs.
    return X11HotkeyBackend::create();
}
