#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The X key symbol of a classic key code (the ANSI layout's keys, F1 to F12); none for
// codes without one. A table of our own: no display connection is asked.
std::optional<quint32> keysymForKeyCode(quint16 keyCode);

// The X key symbol name of a keysym ("space", "Return", "F5", "k"), as desktops write
// it in their shortcut texts.
QString keysymName(quint32 keysym);

// The name a person reads on the key ("Space", "Esc", "PgUp", "K", "F5", "[").
QString keysymLabel(quint32 keysym);
