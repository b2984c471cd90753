/*
 * Writes shortcuts as text. Modifier names come from KeyNames, and key names come from Qt's native
 * text for the bare key, so Qt never names the modifiers.
 */
#include "ui/ShortcutText.h"

#include "platform/keys/KeyEvent.h"
#include "platform/keys/KeyNames.h"

namespace ShortcutText {

namespace {

QString keyName(int qtKey) {
    // Qt::Key_unknown is written as "?" rather than passed to QKeySequence.
    if (qtKey == Qt::Key_unknown)
        return QStringLiteral("?");
    return QKeySequence(qtKey).toString(QKeySequence::NativeText);
}

} // namespace

QStringList modifierNames(quint64 flags) {
    return KeyNames::modifierNames(flags);
}

QString text(quint64 flags, const QString& key) {
    return (modifierNames(flags) << key).join(QLatin1Char('+'));
}

QString text(const Shortcut& shortcut) {
    return KeyNames::text(shortcut);
}

QString text(const QKeySequence& sequence) {
    if (sequence.isEmpty())
        return {};
    const QKeyCombination combination = sequence[0];
    // Only the first combination is written; later chords are dropped.
    return text(KeyEvent::flagsForQtModifiers(combination.keyboardModifiers()),
                keyName(combination.key()));
}

} // namespace ShortcutText
