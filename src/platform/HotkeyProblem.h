#pragma once

#include <QString>

// Why a hotkey that has a shortcut cannot work where the program runs.
struct HotkeyProblem {
    enum class Kind {
        UsedByDesktop,     // the desktop binds the combination itself
        TakenByProgram,    // another program holds it (a refused X11 grab)
        NoBackend,         // nothing here lets a program register a global hotkey
        DeclinedByDesktop, // the desktop's portal did not bind it
    };

    Kind kind = Kind::NoBackend;
    QString desktop; // "GNOME", for UsedByDesktop
    // The desktop's own title for its binding where it gives one, else its key name.
    QString binding;

    bool operator==(const HotkeyProblem& other) const = default;
};
