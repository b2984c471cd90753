#pragma once

#include "core/File.h"

class PreviewPanelManager;

// The shared preview window as the launcher's keys and buttons use it.
namespace QuickLook {

bool isVisible();
bool isInFullScreenMode();
// Clears the previewed file, reloads the shared window and orders it out.
void clear(PreviewPanelManager& manager);
// Closes the preview when it shows, otherwise previews `file` in a window.
void toggle(PreviewPanelManager& manager, const FilePtr& file);

} // namespace QuickLook
