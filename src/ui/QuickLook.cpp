/*
 * Thin wrappers over the shared PreviewPanel. toggle decides by the panel's visibility alone, not
 * by which file it shows.
 */
#include "ui/QuickLook.h"

#include "core/PreviewPanelManager.h"
#include "platform/PreviewPanel.h"

namespace QuickLook {

bool isVisible() {
    return PreviewPanel::shared()->isVisible();
}

bool isInFullScreenMode() {
    return PreviewPanel::shared()->isInFullScreenMode();
}

void clear(PreviewPanelManager& manager) {
    // Cleared before the reload so that the panel reloads without a file.
    manager.setPreviewFile(nullptr);
    PreviewPanel* panel = PreviewPanel::shared();
    panel->reloadData();
    panel->orderOut();
}

void toggle(PreviewPanelManager& manager, const FilePtr& file) {
    if (isVisible())
        clear(manager);
    else
        manager.showPreview(file, false);
}

} // namespace QuickLook
