#pragma once

#include "platform/hotkeys/HotkeyProblem.h"
#include "platform/keys/Shortcut.h"

#include <QObject>
#include <QString>
#include <optional>

// The desktop side of global hotkeys: binds a combination to a name system-wide and
// reports when it is pressed. Presses are reported on the main thread.
class HotkeyBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Replaces the combination bound to `name`; none releases it.
    virtual void bind(const QString& name, std::optional<Shortcut> shortcut) = 0;
    // Why the combination bound to `name` cannot work; none while it can (or as far as
    // the desktop lets us know).
    virtual std::optional<HotkeyProblem> problem(const QString& name) const;

signals:
    void activated(const QString& name);
    void problemChanged(const QString& name);
};
