#pragma once

#include "platform/Shortcut.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// The desktop side of global hotkeys: binds a combination to a name system-wide and
// reports when it is pressed. Presses are reported on the main thread.
class HotkeyBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Replaces the combination bound to `name`; none releases it.
    virtual void bind(const QString& name, std::optional<Shortcut> shortcut) = 0;

    // The backend the running session offers: the desktop portal on Wayland where it
    // exists, X11 key grabs where an X server is reachable; none otherwise.
    static std::unique_ptr<HotkeyBackend> createForSession();

signals:
    void activated(const QString& name);
};
