#pragma once

#include "core/File.h"
#include "platform/keys/KeyEvent.h"

class PreviewPanelManager;

// The rows the search box and the result list share for the selected file. Each
// returns true when it consumed the press.
namespace SelectedFileKeys {

// Command-Y toggles the preview in a window; Command-Option-Y opens it full screen, or
// closes it and leaves full screen.
bool handlePreviewKey(const KeyEvent& event, PreviewPanelManager& manager, const FilePtr& file);
// Return (or keypad Enter) opens the file with its default application; Command-Return
// shows it in the file manager.
bool handleOpenKey(const KeyEvent& event, const FilePtr& file);

} // namespace SelectedFileKeys
