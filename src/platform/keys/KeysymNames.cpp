/*
 * Maps classic key codes to X keysyms, and keysyms to two spellings, using static tables searched
 * linearly. kKeysyms gives the keysym of a code. kNamed gives the X name and the label for the
 * keysyms that need one. Function keys are named by arithmetic, and any other keysym is written as
 * its own character.
 */
#include "platform/keys/KeysymNames.h"

namespace {

struct CodeSym {
    quint16 code;
    quint32 keysym;
};

// clang-format off
constexpr CodeSym kKeysyms[] = {
    {0, 'a'}, {11, 'b'}, {8, 'c'}, {2, 'd'}, {14, 'e'}, {3, 'f'}, {5, 'g'}, {4, 'h'}, {34, 'i'},
    {38, 'j'}, {40, 'k'}, {37, 'l'}, {46, 'm'}, {45, 'n'}, {31, 'o'}, {35, 'p'}, {12, 'q'},
    {15, 'r'}, {1, 's'}, {17, 't'}, {32, 'u'}, {9, 'v'}, {13, 'w'}, {7, 'x'}, {16, 'y'}, {6, 'z'},
    {29, '0'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {23, '5'}, {22, '6'}, {26, '7'},
    {28, '8'}, {25, '9'},
    {27, '-'}, {24, '='}, {47, '.'}, {43, ','}, {44, '/'}, {42, '\\'}, {33, '['}, {30, ']'},
    {39, '\''}, {41, ';'}, {50, '`'},
    {36, 0xff0d}, {49, ' '}, {51, 0xff08}, {53, 0xff1b}, {48, 0xff09}, {76, 0xff8d},
    {115, 0xff50}, {116, 0xff55}, {117, 0xffff}, {119, 0xff57}, {121, 0xff56},
    {123, 0xff51}, {124, 0xff53}, {125, 0xff54}, {126, 0xff52},
    {122, 0xffbe}, {120, 0xffbf}, {99, 0xffc0}, {118, 0xffc1}, {96, 0xffc2}, {97, 0xffc3},
    {98, 0xffc4}, {100, 0xffc5}, {101, 0xffc6}, {109, 0xffc7}, {103, 0xffc8}, {111, 0xffc9},
};
// clang-format on

} // namespace

// The first entry with the code wins; a code not in the table, such as Unmapped, gives none.
std::optional<quint32> keysymForKeyCode(quint16 keyCode) {
    for (const CodeSym& entry : kKeysyms)
        if (entry.code == keyCode)
            return entry.keysym;
    return std::nullopt;
}

namespace {

struct SymNames {
    quint32 keysym;
    const char* name;  // X's own
    // A null label makes keysymLabel fall back to the upper-cased character.
    const char* label; // as written on the key; null: the character itself
};

// clang-format off
constexpr SymNames kNamed[] = {
    {' ', "space", "Space"}, {'-', "minus", nullptr}, {'=', "equal", nullptr},
    {'.', "period", nullptr}, {',', "comma", nullptr}, {'/', "slash", nullptr},
    {'\\', "backslash", nullptr}, {'[', "bracketleft", nullptr}, {']', "bracketright", nullptr},
    {'\'', "apostrophe", nullptr}, {';', "semicolon", nullptr}, {'`', "grave", nullptr},
    {0xff0d, "Return", "Return"}, {0xff08, "BackSpace", "Backspace"}, {0xff1b, "Escape", "Esc"},
    {0xff09, "Tab", "Tab"}, {0xff8d, "KP_Enter", "Enter"}, {0xff50, "Home", "Home"},
    {0xff55, "Prior", "PgUp"}, {0xffff, "Delete", "Del"}, {0xff57, "End", "End"},
    {0xff56, "Next", "PgDown"}, {0xff51, "Left", "Left"}, {0xff53, "Right", "Right"},
    {0xff54, "Down", "Down"}, {0xff52, "Up", "Up"},
};
// clang-format on

const SymNames* named(quint32 keysym) {
    for (const SymNames& entry : kNamed)
        if (entry.keysym == keysym)
            return &entry;
    return nullptr;
}

bool isFunctionKey(quint32 keysym) {
    // F1 to F12 are consecutive keysyms: functionKeyName turns 0xffbe into F1 and 0xffc9 into F12
    // (0xffc9 - 0xffbe + 1 = 12).
    return keysym >= 0xffbe && keysym <= 0xffc9;
}

QString functionKeyName(quint32 keysym) {
    return QStringLiteral("F%1").arg(keysym - 0xffbe + 1);
}

} // namespace

QString keysymName(quint32 keysym) {
    if (const SymNames* entry = named(keysym))
        return QString::fromLatin1(entry->name);
    if (isFunctionKey(keysym))
        return functionKeyName(keysym);
    // Any other keysym is taken as a character as it is: 'k' gives "k".
    return QString(QChar(char16_t(keysym)));
}

QString keysymLabel(quint32 keysym) {
    // An entry with a null label, such as minus, falls through to the character.
    if (const SymNames* entry = named(keysym); entry && entry->label)
        return QString::fromLatin1(entry->label);
    if (isFunctionKey(keysym))
        return functionKeyName(keysym);
    // Upper-cased for the key cap: 'k' gives "K", while '[' stays "[".
    return QString(QChar(char16_t(keysym))).toUpper();
}
