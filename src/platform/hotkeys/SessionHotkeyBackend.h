#pragma once

#include "platform/hotkeys/HotkeyBackend.h"

#include <memory>

namespace SessionHotkeyBackend {

// The backend the running session offers: GNOME's own custom shortcuts under GNOME,
// the desktop portal on Wayland where it exists, X11 key grabs on other Xorg sessions;
// none otherwise.
std::unique_ptr<HotkeyBackend> create();

} // namespace SessionHotkeyBackend
