#pragma once

#include "platform/keys/Modifiers.h"

#include <QString>
#include <Qt>
#include <optional>

class QKeyEvent;

// A key press in the program's own terms: the classic virtual key codes of the ANSI
// layout and the modifier flag bits, so that key tables read the same everywhere.
// The flags and their names follow the one modifier rule (Modifiers.h).
struct KeyEvent {
    using enum Modifiers::Flag;

    enum Code : quint16 {
        A = 0,
        S = 1,
        D = 2,
        F = 3,
        H = 4,
        G = 5,
        Z = 6,
        X = 7,
        C = 8,
        V = 9,
        B = 11,
        Q = 12,
        W = 13,
        E = 14,
        R = 15,
        Y = 16,
        T = 17,
        O = 31,
        U = 32,
        I = 34,
        P = 35,
        L = 37,
        J = 38,
        K = 40,
        N = 45,
        M = 46,
        Return = 36,
        Tab = 48,
        Space = 49,
        Delete = 51,
        Escape = 53,
        KeypadEnter = 76,
        Home = 115,
        PageUp = 116,
        ForwardDelete = 117,
        End = 119,
        PageDown = 121,
        LeftArrow = 123,
        RightArrow = 124,
        DownArrow = 125,
        UpArrow = 126,
        // Any key outside the table (a letter of another layout, Insert, F13 and up,
        // media keys): it matches no key a handler compares with, and its characters
        // tell what it is.
        Unmapped = 0xFFFF,
    };

    quint16 keyCode = 0;
    quint64 modifierFlags = 0;
    QString characters;

    quint64 modifiers() const { return modifierFlags & ModifierMask; }
    bool isReturn() const { return keyCode == Return || keyCode == KeypadEnter; }

    // Every key press, with `Unmapped` for keys the table does not know; none only for a
    // lone modifier or lock key, which changes the flags and is no press of its own.
    static std::optional<KeyEvent> fromQt(const QKeyEvent& event);
    static std::optional<quint16> keyCodeForQtKey(int qtKey);
    static quint64 flagsForQtModifiers(Qt::KeyboardModifiers modifiers);
    // The Qt key and modifiers for a key code and flags; Qt::Key_unknown when unmapped.
    static int qtKeyForKeyCode(quint16 keyCode);
    static Qt::KeyboardModifiers qtModifiersForFlags(quint64 flags);
};
