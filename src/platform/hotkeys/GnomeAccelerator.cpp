/*
 * Converts between Shortcut values and GNOME accelerator text. fromShortcut writes each modifier
 * as <name> followed by the X key symbol name. matches parses a text back into modifier flags and
 * a key name and requires both to equal the shortcut's.
 */
#include "platform/hotkeys/GnomeAccelerator.h"

#include "platform/keys/KeysymNames.h"
#include "platform/keys/Modifiers.h"

#include <QHash>

namespace GnomeAccelerator {

namespace {

// Modifiers our shortcuts never hold; a binding that needs one cannot be ours.
constexpr quint64 kForeign = quint64(1) << 40;

// Maps each accepted spelling to its flag: the lower-cased main name plus the space-separated
// alternatives; built once on first use.
const QHash<QString, quint64>& modifierNames() {
    static const QHash<QString, quint64> names = [] {
        QHash<QString, quint64> spellings;
        for (const Modifiers::Modifier& m : Modifiers::kTable) {
            spellings.insert(QString::fromLatin1(m.gnome).toLower(), m.flag);
            for (const QString& other :
                 QString::fromLatin1(m.gnomeAlso).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                spellings.insert(other, m.flag);
        }
        return spellings;
    }();
    return names;
}

QString keyName(quint16 keyCode) {
    const auto keysym = keysymForKeyCode(keyCode);
    return keysym ? keysymName(*keysym) : QString();
}

} // namespace

QString fromShortcut(const Shortcut& shortcut) {
    const QString key = keyName(shortcut.keyCode);
    if (key.isEmpty())
        return {};
    QString text;
    for (const QString& name :
         Modifiers::names(shortcut.modifierFlags, &Modifiers::Modifier::gnome))
        text += QLatin1Char('<') + name + QLatin1Char('>');
    return text + key;
}

bool matches(const QString& accelerator, const Shortcut& shortcut) {
    quint64 modifiers = 0;
    qsizetype at = 0;
    while (at < accelerator.size() && accelerator.at(at) == QLatin1Char('<')) {
        const qsizetype end = accelerator.indexOf(QLatin1Char('>'), at);
        // An unclosed '<' matches nothing.
        if (end < 0)
            return false;
        const QString name = accelerator.mid(at + 1, end - at - 1).toLower();
        // An unknown modifier adds kForeign instead of being ignored, so a binding that needs it
        // is not taken for ours.
        modifiers |= modifierNames().value(name, kForeign);
        at = end + 1;
    }
    const QString key = accelerator.mid(at).trimmed();
    const QString ours = keyName(shortcut.keyCode);
    // The modifiers must be equal, not a subset: "<Primary><Alt>t" does not match a shortcut with
    // Primary alone.
    return !key.isEmpty() && !ours.isEmpty() &&
           modifiers == (shortcut.modifierFlags & Modifiers::ModifierMask) &&
           key.compare(ours, Qt::CaseInsensitive) == 0;
}

} // namespace GnomeAccelerator
