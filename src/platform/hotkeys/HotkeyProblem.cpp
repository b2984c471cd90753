/*
 * Builds the one-line message for a hotkey problem. It starts with the combination and the
 * hotkey's title, then gives a reason chosen by kind, then ends with advice: record another
 * shortcut for a conflict, or bind the command in the desktop's keyboard settings when the desktop
 * declined or offers no way at all.
 */
#include "platform/hotkeys/HotkeyProblem.h"

#include "platform/hotkeys/HotkeyNames.h"
#include "platform/keys/KeyNames.h"

QString HotkeyProblem::text(const QString& name, const Shortcut& shortcut) const {
    const QString keys = KeyNames::text(shortcut);
    const QString which = QStringLiteral("%1 (\"%2\")").arg(keys, HotkeyNames::title(name));
    const QString recordAnother =
        QStringLiteral(" — record another shortcut in Settings → General");
    const QString bindCommand =
        QStringLiteral(" — bind the command \"%1\" to %2 in the desktop's keyboard settings")
            .arg(HotkeyNames::commandLine(name), keys);
    switch (kind) {
    case Kind::UsedByDesktop:
        return which + QStringLiteral(" is used by %1 for \"%2\"").arg(desktop, binding) +
               recordAnother;
    case Kind::TakenByProgram:
        return which + QStringLiteral(" is already taken by another program") + recordAnother;
    case Kind::UsedByHotkey:
        return which + QStringLiteral(" is already used by \"%1\"").arg(binding) + recordAnother;
    case Kind::Declined:
        return which + QStringLiteral(": the desktop declined the global hotkeys") + bindCommand;
    // NoBackend leaves the switch and reaches the final return. Any kind not listed in the switch
    // gets the same text.
    case Kind::NoBackend:
        break;
    }
    return which + QStringLiteral(": this desktop lets no program set global hotkeys") +
           bindCommand;
}
