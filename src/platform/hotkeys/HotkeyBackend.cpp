/*
 * A backend that does not override problem() never reports one.
 */
#include "platform/hotkeys/HotkeyBackend.h"

std::optional<HotkeyProblem> HotkeyBackend::problem(const QString&) const {
    return std::nullopt;
}
