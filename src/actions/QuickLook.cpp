/*
 * Decides by the shared panel's visibility, so a visible preview closes whatever file it shows.
 */
#include "actions/QuickLook.h"

#include "core/PreviewPanelManager.h"

void toggleQuickLook(PreviewPanelManager* manager, const FilePtr& file) {
    if (!manager)
        return;
    if (PreviewPanel::shared()->isVisible())
        manager->closePreview(false);
    else
        manager->showPreview(file, false);
}
