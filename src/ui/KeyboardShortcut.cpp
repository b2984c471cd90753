/*
 * Converts between a shortcut's key character, Qt key values and KeyEvent's classic key codes.
 * keyCode and matches go from character to Qt key to key code, and fromKeySequence goes from Qt
 * key to character. Both directions use the one table below and then plain ASCII, so a shortcut
 * recorded from a sequence matches presses of the same key.
 */
#include "ui/KeyboardShortcut.h"

#include <array>

namespace {

struct SpecialKey {
    char16_t character;
    int qtKey;
};

// The key-equivalent characters of the keys that type no character of their own.
constexpr std::array<SpecialKey, 30> kSpecialKeys{{
    {0xF700, Qt::Key_Up},     {0xF701, Qt::Key_Down},      {0xF702, Qt::Key_Left},
    {0xF703, Qt::Key_Right},  {0xF704, Qt::Key_F1},        {0xF705, Qt::Key_F2},
    {0xF706, Qt::Key_F3},     {0xF707, Qt::Key_F4},        {0xF708, Qt::Key_F5},
    {0xF709, Qt::Key_F6},     {0xF70A, Qt::Key_F7},        {0xF70B, Qt::Key_F8},
    {0xF70C, Qt::Key_F9},     {0xF70D, Qt::Key_F10},       {0xF70E, Qt::Key_F11},
    {0xF70F, Qt::Key_F12},    {0xF728, Qt::Key_Delete},    {0xF729, Qt::Key_Home},
    {0xF72B, Qt::Key_End},    {0xF72C, Qt::Key_PageUp},    {0xF72D, Qt::Key_PageDown},
    {0xF739, Qt::Key_Clear},  {0x0008, Qt::Key_Backspace}, {0x0009, Qt::Key_Tab},
    {0x000D, Qt::Key_Return}, {0x0003, Qt::Key_Enter},     {0x001B, Qt::Key_Escape},
    {0x0020, Qt::Key_Space},  {0x007F, Qt::Key_Backspace}, {0x0019, Qt::Key_Backtab},
}};

// Looks in the table first, then maps printable ASCII from '!' to '~' to its upper case, so 'w'
// and 'W' both give 0x57, which is Qt::Key_W. Any other character, including anything beyond
// ASCII, has no key.
std::optional<int> qtKeyForCharacter(QChar c) {
    for (const SpecialKey& special : kSpecialKeys)
        if (special.character == c.unicode())
            return special.qtKey;
    if (c.unicode() >= 0x21 && c.unicode() < 0x7F)
        return c.toUpper().unicode(); // Qt's key for a printable ASCII key is its capital
    return std::nullopt;
}

// The first table entry for a key wins, so Qt::Key_Backspace gives 0x0008 and never 0x007F.
// Printable keys come back in lower case, so Qt::Key_W gives "w".
std::optional<QString> characterForQtKey(int qtKey) {
    for (const SpecialKey& special : kSpecialKeys)
        if (special.qtKey == qtKey)
            return QString(QChar(special.character));
    if (qtKey >= 0x21 && qtKey < 0x7F)
        return QString(QChar(qtKey)).toLower();
    return std::nullopt;
}

} // namespace

std::optional<quint16> KeyboardShortcut::keyCode() const {
    if (key.isEmpty())
        return std::nullopt;
    // Only the first character counts; the rest of `key` is ignored.
    const std::optional<int> qtKey = qtKeyForCharacter(key.front());
    if (!qtKey)
        return std::nullopt;
    return KeyEvent::keyCodeForQtKey(*qtKey);
}

bool KeyboardShortcut::matches(const KeyEvent& event) const {
    // The comparison is exact after masking, so a press that holds one more modifier than the
    // shortcut does not match.
    if (event.modifiers() != (modifiers & KeyEvent::ModifierMask))
        return false;
    const std::optional<quint16> code = keyCode();
    // A key without a code never matches.
    return code && *code == event.keyCode;
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromKeySequence(const QKeySequence& sequence) {
    if (sequence.isEmpty())
        return std::nullopt;
    // Only the first combination is kept; later chords are dropped.
    const QKeyCombination combination = sequence[0];
    const std::optional<QString> character = characterForQtKey(combination.key());
    if (!character)
        return std::nullopt;
    return KeyboardShortcut{*character,
                            KeyEvent::flagsForQtModifiers(combination.keyboardModifiers())};
}
