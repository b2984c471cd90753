#include "ui/ShortcutText.h"

#include "platform/KeyEvent.h"

namespace ShortcutText {

namespace {

QString keyName(int qtKey) {
    if (qtKey == Qt::Key_unknown)
        return QStringLiteral("?");
    return QKeySequence(qtKey).toString(QKeySequence::NativeText);
}

} // namespace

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

QString text(quint64 flags, const QString& key) {
    return (modifierNames(flags) << key).join(QLatin1Char('+'));
}

QString text(const Shortcut& shortcut) {
    return text(shortcut.modifierFlags, keyName(KeyEvent::qtKeyForKeyCode(shortcut.keyCode)));
}

QString text(const QKeySequence& sequence) {
    if (sequence.isEmpty())
        return {};
    const QKeyCombination combination = sequence[0];
    return text(KeyEvent::flagsForQtModifiers(combination.keyboardModifiers()),
                keyName(combination.key()));
}

} // namespace ShortcutText
