#pragma once

#include "platform/keys/Shortcut.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

// Shortcuts in words, the way Linux desktops write them: "Ctrl", "Alt", "Super" and
// "Shift", in that order, joined with the key by "+" ("Ctrl+Super+T", "Super+Space").
// Qt's own text says "Meta" for the Super key, which no keyboard here is labelled with.
namespace ShortcutText {

// The names of the modifiers that KeyEvent flags hold, in the order Ctrl, Alt, Super, Shift.
QStringList modifierNames(quint64 flags);
// The modifiers of `flags` and `key` joined by "+"; `key` alone without modifiers.
QString text(quint64 flags, const QString& key);
// A recorded hotkey; "?" stands for a key without a name.
QString text(const Shortcut& shortcut);
// The first combination of a key sequence; empty for an empty sequence.
QString text(const QKeySequence& sequence);

} // namespace ShortcutText
