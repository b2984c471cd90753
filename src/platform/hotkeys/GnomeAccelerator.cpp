#include "platform/hotkeys/GnomeAccelerator.h"

#include "platform/hotkeys/X11HotkeyBackend.h"
#include "platform/keys/KeyEvent.h"
#include "platform/keys/KeysymNames.h"

#include <QHash>

namespace GnomeAccelerator {

namespace {

// Modifiers our shortcuts never hold; a binding that needs one cannot be ours.
constexpr quint64 kForeign = quint64(1) << 40;

const QHash<QString, quint64>& modifierNames() {
    static const QHash<QString, quint64> names{
        {QStringLiteral("primary"), KeyEvent::Command},
        {QStringLiteral("control"), KeyEvent::Command},
        {QStringLiteral("ctrl"), KeyEvent::Command},
        {QStringLiteral("ctl"), KeyEvent::Command},
        {QStringLiteral("alt"), KeyEvent::Option},
        {QStringLiteral("mod1"), KeyEvent::Option},
        {QStringLiteral("shift"), KeyEvent::Shift},
        {QStringLiteral("shft"), KeyEvent::Shift},
        {QStringLiteral("super"), KeyEvent::Control},
        {QStringLiteral("mod4"), KeyEvent::Control},
    };
    return names;
}

QString keyName(quint16 keyCode) {
    const auto keysym = X11HotkeyBackend::keysymForKeyCode(keyCode);
    return keysym ? keysymName(*keysym) : QString();
}

} // namespace

QString fromShortcut(const Shortcut& shortcut) {
    const QString key = keyName(shortcut.keyCode);
    if (key.isEmpty())
        return {};
    QString text;
    if (shortcut.modifierFlags & KeyEvent::Command)
        text += QStringLiteral("<Control>");
    if (shortcut.modifierFlags & KeyEvent::Option)
        text += QStringLiteral("<Alt>");
    if (shortcut.modifierFlags & KeyEvent::Shift)
        text += QStringLiteral("<Shift>");
    if (shortcut.modifierFlags & KeyEvent::Control)
        text += QStringLiteral("<Super>");
    return text + key;
}

bool matches(const QString& accelerator, const Shortcut& shortcut) {
    quint64 modifiers = 0;
    qsizetype at = 0;
    while (at < accelerator.size() && accelerator.at(at) == QLatin1Char('<')) {
        const qsizetype end = accelerator.indexOf(QLatin1Char('>'), at);
        if (end < 0)
            return false;
        const QString name = accelerator.mid(at + 1, end - at - 1).toLower();
        modifiers |= modifierNames().value(name, kForeign);
        at = end + 1;
    }
    const QString key = accelerator.mid(at).trimmed();
    const QString ours = keyName(shortcut.keyCode);
    return !key.isEmpty() && !ours.isEmpty() &&
           modifiers == (shortcut.modifierFlags & KeyEvent::ModifierMask) &&
           key.compare(ours, Qt::CaseInsensitive) == 0;
}

} // namespace GnomeAccelerator
