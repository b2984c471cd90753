#include "platform/keys/KeyNames.h"

#include "platform/keys/KeyEvent.h"
#include "platform/keys/KeysymNames.h"

namespace KeyNames {

QString keyName(quint16 keyCode) {
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    return keysym ? keysymLabel(*keysym) : QStringLiteral("?");
}

QStringList modifierNames(quint64 flags) {
    QStringList names;
    if (flags & KeyEvent::Command)
        names << QStringLiteral("Ctrl");
    if (flags & KeyEvent::Option)
        names << QStringLiteral("Alt");
    if (flags & KeyEvent::Control)
        names << QStringLiteral("Super");
    if (flags & KeyEvent::Shift)
        names << QStringLiteral("Shift");
    return names;
}

QString text(const Shortcut& shortcut) {
    return (modifierNames(shortcut.modifierFlags) << keyName(shortcut.keyCode))
        .join(QLatin1Char('+'));
}

} // namespace KeyNames
