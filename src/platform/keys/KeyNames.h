#pragma once

#include "platform/keys/Shortcut.h"

#include <QString>
#include <QStringList>

// Keys and shortcuts in words, the way Linux desktops write them: "Ctrl", "Alt", "Super"
// and "Shift", in that order, joined with the key by "+" ("Super+Space", "Ctrl+Shift+K").
// The names come from a table of our own, so a line on standard output reads the same
// with or without a display connection.
namespace KeyNames {

// The name of a classic key code ("Space", "K", "F5", "-"); "?" for a code without one.
QString keyName(quint16 keyCode);
// The modifiers that KeyEvent flags hold, in the order Ctrl, Alt, Super, Shift.
QStringList modifierNames(quint64 flags);
// A recorded hotkey in words.
QString text(const Shortcut& shortcut);

} // namespace KeyNames
