#pragma once

#include "platform/keys/KeyEvent.h"

#include <QString>
#include <optional>

// A launcher view that handles keys while it has focus. `handleKeyEvent` returns the
// event to pass on (the same one or a replacement), or nothing to consume the press.
class KeyboardHandling {
public:
    virtual ~KeyboardHandling() = default;
    // The view's name: "FileSearchView", "FileBrowserView", "AppActionsView", ...
    virtual QString id() const = 0;
    virtual std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) = 0;
};
