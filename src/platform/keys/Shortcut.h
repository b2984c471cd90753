#pragma once

#include <QtGlobal>

// A key combination in the program's own terms: a classic key code and the modifier
// flag bits of KeyEvent (Shift, Control, Option, Command).
struct Shortcut {
    quint16 keyCode = 0;
    quint64 modifierFlags = 0;

    bool operator==(const Shortcut& other) const {
        return keyCode == other.keyCode && modifierFlags == other.modifierFlags;
    }
};
