#pragma once

#include "platform/keys/Shortcut.h"

#include <QKeySequence>
#include <QString>
#include <optional>

class GlobalHotkeyService;

// The shortcut currently assigned to a hotkey name, as a key sequence that a menu item
// or button can show.
class GlobalShortcut {
public:
    explicit GlobalShortcut(QString name);
    GlobalShortcut(QString name, const GlobalHotkeyService& service);

    const QString& name() const { return m_name; }
    // None when no shortcut is assigned to the name.
    std::optional<QKeySequence> keyboardShortcut() const;

    static QKeySequence keySequence(const Shortcut& shortcut);
    // The Qt key shown for a classic key code; Qt::Key_Question for codes without one.
    static Qt::Key keyEquivalent(quint16 keyCode);

private:
    QString m_name;
    const GlobalHotkeyService* m_service;
};
