/*
 * Turns the shortcut that a GlobalHotkeyService holds for a name into a QKeySequence. Its key code
 * is mapped through a fixed table and its modifier flags through KeyEvent. The service is read at
 * each call rather than kept as a copied shortcut.
 */
#include "shell/GlobalShortcut.h"

#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/keys/KeyEvent.h"

#include <array>

namespace {

// One row of kEquivalents: a key code and the Qt key to show for it.
struct Equivalent {
    quint16 code;
    Qt::Key key;
};

// clang-format off
constexpr std::array<Equivalent, 51> kEquivalents{{
    {0, Qt::Key_A}, {11, Qt::Key_B}, {8, Qt::Key_C}, {2, Qt::Key_D}, {14, Qt::Key_E},
    {3, Qt::Key_F}, {5, Qt::Key_G}, {4, Qt::Key_H}, {34, Qt::Key_I}, {38, Qt::Key_J},
    {40, Qt::Key_K}, {37, Qt::Key_L}, {46, Qt::Key_M},
    {45, Qt::Key_N}, {31, Qt::Key_O}, {35, Qt::Key_P}, {12, Qt::Key_Q}, {15, Qt::Key_R},
    {1, Qt::Key_S}, {17, Qt::Key_T}, {32, Qt::Key_U}, {9, Qt::Key_V}, {13, Qt::Key_W},
    {7, Qt::Key_X}, {16, Qt::Key_Y}, {6, Qt::Key_Z},
    {29, Qt::Key_0}, {18, Qt::Key_1}, {19, Qt::Key_2}, {20, Qt::Key_3}, {21, Qt::Key_4},
    {23, Qt::Key_5}, {22, Qt::Key_6}, {26, Qt::Key_7}, {28, Qt::Key_8}, {25, Qt::Key_9},
    {36, Qt::Key_Return}, {49, Qt::Key_Space}, {51, Qt::Key_Backspace}, {53, Qt::Key_Escape},
    {48, Qt::Key_Tab},
    {27, Qt::Key_Minus}, {24, Qt::Key_Equal}, {47, Qt::Key_Period}, {43, Qt::Key_Comma},
    {44, Qt::Key_Slash}, {42, Qt::Key_Backslash}, {33, Qt::Key_BracketLeft},
    {30, Qt::Key_BracketRight}, {39, Qt::Key_Apostrophe}, {41, Qt::Key_Semicolon},
}};
// clang-format on

} // namespace

GlobalShortcut::GlobalShortcut(QString name) : m_name(std::move(name)), m_service(nullptr) {}

// Keeps a pointer to service, which must outlive this object; the one-argument form uses
// GlobalHotkeyService::shared() at each call instead.
GlobalShortcut::GlobalShortcut(QString name, const GlobalHotkeyService& service)
    : m_name(std::move(name)), m_service(&service) {}

std::optional<QKeySequence> GlobalShortcut::keyboardShortcut() const {
    const GlobalHotkeyService& service = m_service ? *m_service : GlobalHotkeyService::shared();
    const std::optional<Shortcut> shortcut = service.shortcut(m_name);
    if (!shortcut)
        return std::nullopt;
    return keySequence(*shortcut);
}

// Linear scan over the 51 rows, where the first match wins; a code not in the table, such as 50,
// gives Qt::Key_Question.
Qt::Key GlobalShortcut::keyEquivalent(quint16 keyCode) {
    for (const Equivalent& e : kEquivalents)
        if (e.code == keyCode)
            return e.key;
    return Qt::Key_Question;
}

QKeySequence GlobalShortcut::keySequence(const Shortcut& shortcut) {
    // Only the four modifiers count; Caps Lock, Function and device bits are ignored.
    const Qt::KeyboardModifiers modifiers = KeyEvent::qtModifiersForFlags(shortcut.modifierFlags);
    // One combination, so the sequence holds a single chord.
    return QKeySequence(QKeyCombination(modifiers, keyEquivalent(shortcut.keyCode)));
}
