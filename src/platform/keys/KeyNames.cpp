/*
 * Puts keys and shortcuts into words: a key code becomes its keysym's label, the modifiers come
 * from Modifiers::displayNames, and text() puts the key after them, as in "Super+Space".
 */
#include "platform/keys/KeyNames.h"

#include "platform/keys/KeysymNames.h"
#include "platform/keys/Modifiers.h"

namespace KeyNames {

QString keyName(quint16 keyCode) {
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    return keysym ? keysymLabel(*keysym) : QStringLiteral("?");
}

QStringList modifierNames(quint64 flags) {
    return Modifiers::displayNames(flags);
}

QString text(const Shortcut& shortcut) {
    return (modifierNames(shortcut.modifierFlags) << keyName(shortcut.keyCode))
        .join(QLatin1Char('+'));
}

} // namespace KeyNames
