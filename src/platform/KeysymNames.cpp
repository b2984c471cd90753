/*
 * Gives the text name of an X keysym: from a fixed table of punctuation, editing and arrow keys,
 * as "F<n>" for the function-key range, and otherwise as the keysym read as one character.
 */
#include "platform/KeysymNames.h"

#include <QHash>

QString keysymName(quint32 keysym) {
    // Keys below 0x80 are written as the characters themselves; the rest are written in hex.
    static const QHash<quint32, QString> names{
        {' ', QStringLiteral("space")},        {'-', QStringLiteral("minus")},
        {'=', QStringLiteral("equal")},        {'.', QStringLiteral("period")},
        {',', QStringLiteral("comma")},        {'/', QStringLiteral("slash")},
        {'\\', QStringLiteral("backslash")},   {'[', QStringLiteral("bracketleft")},
        {']', QStringLiteral("bracketright")}, {'\'', QStringLiteral("apostrophe")},
        {';', QStringLiteral("semicolon")},    {'`', QStringLiteral("grave")},
        {0xff0d, QStringLiteral("Return")},    {0xff08, QStringLiteral("BackSpace")},
        {0xff1b, QStringLiteral("Escape")},    {0xff09, QStringLiteral("Tab")},
        {0xff8d, QStringLiteral("KP_Enter")},  {0xff50, QStringLiteral("Home")},
        {0xff55, QStringLiteral("Prior")},     {0xffff, QStringLiteral("Delete")},
        {0xff57, QStringLiteral("End")},       {0xff56, QStringLiteral("Next")},
        {0xff51, QStringLiteral("Left")},      {0xff53, QStringLiteral("Right")},
        {0xff54, QStringLiteral("Down")},      {0xff52, QStringLiteral("Up")},
    };
    if (names.contains(keysym))
        return names.value(keysym);
    // The name is counted from the start of the range: 0xffbe gives "F1" and 0xffc9 gives "F12".
    if (keysym >= 0xffbe && keysym <= 0xffc9)
        return QStringLiteral("F%1").arg(keysym - 0xffbe + 1);
    // Any other keysym becomes the character `char16_t(keysym)` yields, so 'a' gives "a".
    return QString(QChar(char16_t(keysym)));
}
