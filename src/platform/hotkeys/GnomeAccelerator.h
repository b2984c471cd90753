#pragma once

#include "platform/keys/Shortcut.h"

#include <QString>

// GNOME's shortcut texts ("<Super>space", "<Primary><Alt>t"), as its keybinding
// settings store them.
namespace GnomeAccelerator {

// The text of a combination, modifiers first; empty for a key without an X key symbol.
QString fromShortcut(const Shortcut& shortcut);
// Whether `accelerator` names the same combination. Modifier spellings GNOME accepts
// (<Primary>, <Control>, <Ctrl>, <Mod1>, <Mod4>, ...) and the case of key names do not
// matter; a lone modifier key (mutter's "Super_L") or an empty text matches nothing.
bool matches(const QString& accelerator, const Shortcut& shortcut);

} // namespace GnomeAccelerator
