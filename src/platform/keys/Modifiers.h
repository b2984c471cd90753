#pragma once

#include <QStringList>
#include <Qt>
#include <array>

// The modifier rule, stated once: Ctrl plays the part of Command, Super that of Control,
// Alt that of Option, and Shift is Shift. Key tables everywhere speak in the flag bits
// below; each row of the table gives one flag's name in every vocabulary the program
// meets: Qt's, the X core protocol's, the desktop portal's, GNOME's and the screen's.
namespace Modifiers {

// The flag bits of a key press or a shortcut, as KeyEvent::Shift, KeyEvent::Command, ...
enum Flag : quint64 {
    Shift = 0x20000,
    Control = 0x40000,
    Option = 0x80000,
    Command = 0x100000,
    ModifierMask = 0x1E0000,
};

struct Modifier {
    Flag flag;
    Qt::KeyboardModifier qt;
    quint16 x11;        // the core protocol's mask bit: ShiftMask, ControlMask, Mod1Mask, Mod4Mask
    const char* portal; // in a GlobalShortcuts trigger ("LOGO+space")
    const char* gnome;  // in a GNOME accelerator, between angle brackets ("<Super>space")
    const char* gnomeAlso; // the other spellings GNOME reads, lower case, space-separated
    const char* display;   // on screen ("Super+Space")
};

// In the order shortcut texts list them, as GNOME and the portals write them.
inline constexpr std::array<Modifier, 4> kTable{{
    {Command, Qt::ControlModifier, 1 << 2, "CTRL", "Control", "primary ctrl ctl", "Ctrl"},
    {Option, Qt::AltModifier, 1 << 3, "ALT", "Alt", "mod1", "Alt"},
    {Shift, Qt::ShiftModifier, 1 << 0, "SHIFT", "Shift", "shft", "Shift"},
    {Control, Qt::MetaModifier, 1 << 6, "LOGO", "Super", "mod4", "Super"},
}};

quint64 fromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers toQt(quint64 flags);
quint16 toX11(quint64 flags);
// The names of the modifiers `flags` holds in one of the table's spellings
// (&Modifier::portal, &Modifier::gnome), in the table's order.
QStringList names(quint64 flags, const char* Modifier::*spelling);
// The on-screen names, in the order of the keys' caps: Ctrl, Alt, Super, Shift.
QStringList displayNames(quint64 flags);

} // namespace Modifiers
