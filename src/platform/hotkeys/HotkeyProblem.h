#pragma once

#include "platform/keys/Shortcut.h"

#include <QString>

// Why a hotkey that has a shortcut cannot work where the program runs.
struct HotkeyProblem {
    enum class Kind {
        UsedByDesktop,  // the desktop binds the combination itself
        TakenByProgram, // another program holds it (a refused X11 grab)
        UsedByHotkey,   // another of our own hotkeys has it
        Declined,       // the desktop's portal refused to bind it
        NoBackend,      // nothing here lets a program register a global hotkey
    };

    Kind kind = Kind::NoBackend;
    QString desktop; // "GNOME", for UsedByDesktop
    // The desktop's own title for its binding where it gives one, else its key name;
    // for UsedByHotkey the other hotkey's title.
    QString binding;

    bool operator==(const HotkeyProblem& other) const = default;

    // The one line that says it, under the recorder and on standard output alike:
    // `Super+Space ("Open Brindlequay") is used by GNOME for "Switch input source" —
    // record another shortcut in Settings → General`.
    QString text(const QString& name, const Shortcut& shortcut) const;
};
