#pragma once

#include "core/File.h"

class PreviewPanelManager;

// The one Quick Look toggle of every key and button: hides the shared preview when it
// is shown, otherwise previews `file` in a window (not full screen).
void toggleQuickLook(PreviewPanelManager* manager, const FilePtr& file);
