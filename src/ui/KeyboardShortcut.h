#pragma once

#include "platform/keys/KeyEvent.h"

#include <QKeySequence>
#include <QString>
#include <optional>

// A button's key equivalent: the character of its key ("w", "\r", U+F700 for the Up
// arrow, ...) and the modifier flags of KeyEvent that must be held with it.
struct KeyboardShortcut {
    QString key;
    quint64 modifiers = 0;

    bool operator==(const KeyboardShortcut& other) const {
        return key == other.key && modifiers == other.modifiers;
    }

    // Whether a press is this shortcut: the same key, letters in either case, and exactly
    // these of Shift, Control, Option and Command.
    bool matches(const KeyEvent& event) const;
    // The classic key code of `key`; none for a character without a key of its own.
    std::optional<quint16> keyCode() const;

    // The first combination of a recorded sequence; none when it is empty or its key has
    // no key-equivalent character.
    static std::optional<KeyboardShortcut> fromKeySequence(const QKeySequence& sequence);
};
