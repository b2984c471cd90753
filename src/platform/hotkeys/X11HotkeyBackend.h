#pragma once

#include "platform/hotkeys/HotkeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

class QSocketNotifier;

// Global hotkeys as passive key grabs on the X root window. Each combination is
// grabbed with and without the NumLock and CapsLock modifiers, since either one being
// on would otherwise defeat it.
class X11HotkeyBackend : public HotkeyBackend, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Qt's own X connection when the program runs on xcb (so key presses also update
    // the user time that focus-stealing prevention looks at); otherwise a connection of
    // its own to `displayName` (empty: $DISPLAY). Null when no X server answers.
    static std::unique_ptr<X11HotkeyBackend> create(const QString& displayName = {});
    ~X11HotkeyBackend() override;

    void bind(const QString& name, std::optional<Shortcut> shortcut) override;
    std::optional<HotkeyProblem> problem(const QString& name) const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        quint8 keycode;
        quint16 modifiers;
    };

    X11HotkeyBackend(xcb_connection_t* connection, bool ownConnection, quint32 root);
    void readOwnEvents();
    bool handleEvent(void* event);
    void refreshLockMasks();
    void grabAll(const QString& name);
    void ungrabAll(const QString& name);
    void setTaken(const QString& name, bool taken);

    xcb_connection_t* m_connection = nullptr;
    bool m_ownConnection = false;
    quint32 m_root = 0;
    xcb_key_symbols_t* m_keySymbols = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    quint16 m_numLockMask = 0;
    QHash<QString, Shortcut> m_shortcuts;
    QHash<QString, std::vector<Grab>> m_grabs;
    QSet<QString> m_taken; // names whose combination another program holds
};
