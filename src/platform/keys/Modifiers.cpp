/*
 * Converts modifier flag bits to Qt modifiers, X11 masks and names, and Qt modifiers back to
 * flags, each by walking kTable and combining the entries whose flag or Qt bit is set.
 */
#include "platform/keys/Modifiers.h"

namespace Modifiers {

quint64 fromQt(Qt::KeyboardModifiers modifiers) {
    quint64 flags = 0;
    for (const Modifier& m : kTable)
        if (modifiers & m.qt)
            flags |= m.flag;
    return flags;
}

Qt::KeyboardModifiers toQt(quint64 flags) {
    Qt::KeyboardModifiers modifiers;
    for (const Modifier& m : kTable)
        if (flags & m.flag)
            modifiers |= m.qt;
    return modifiers;
}

quint16 toX11(quint64 flags) {
    quint16 mask = 0;
    for (const Modifier& m : kTable)
        if (flags & m.flag)
            mask |= m.x11;
    return mask;
}

// The spelling is chosen by a pointer to one of Modifier's name fields, and the names follow
// kTable's order.
QStringList names(quint64 flags, const char* Modifier::*spelling) {
    QStringList list;
    for (const Modifier& m : kTable)
        if (flags & m.flag)
            list << QLatin1String(m.*spelling);
    return list;
}

QStringList displayNames(quint64 flags) {
    // Super's cap sits before Shift's on screen, though desktops write Shift first.
    static constexpr Flag kCapOrder[] = {Command, Option, Control, Shift};
    // The order comes from kCapOrder, not from kTable; a flag not listed there gives no name.
    QStringList list;
    for (Flag flag : kCapOrder)
        if (flags & flag)
            for (const Modifier& m : kTable)
                if (m.flag == flag)
                    list << QLatin1String(m.display);
    return list;
}

} // namespace Modifiers
