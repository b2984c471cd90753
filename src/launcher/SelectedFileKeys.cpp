/*
 * Maps keys on the selected file to preview and open actions. Each function first checks for a
 * file and its key, and returns false so the caller can try other handlers.
 */
#include "launcher/SelectedFileKeys.h"

#include "core/PreviewPanelManager.h"
#include "platform/Workspace.h"
#include "ui/QuickLook.h"

#include <QUrl>

namespace SelectedFileKeys {

bool handlePreviewKey(const KeyEvent& event, PreviewPanelManager& manager, const FilePtr& file) {
    if (!file || event.keyCode != KeyEvent::Y)
        return false;
    // Modifiers must match exactly: Command-Shift-Y returns false.
    if (event.modifiers() == KeyEvent::Command) {
        QuickLook::toggle(manager, file);
        return true;
    }
    if (event.modifiers() == (KeyEvent::Command | KeyEvent::Option)) {
        if (QuickLook::isVisible())
            manager.closePreview(true);
        else
            manager.showPreview(file, true);
        return true;
    }
    return false;
}

bool handleOpenKey(const KeyEvent& event, const FilePtr& file) {
    if (!file || !event.isReturn())
        return false;
    // A modifier value of 0 means a plain Return; Option-Return and similar presses return false.
    if (event.modifiers() == 0) {
        Workspace::openUrl(QUrl::fromLocalFile(file->path()));
        return true;
    }
    if (event.modifiers() == KeyEvent::Command) {
        file->showInFinder();
        return true;
    }
    return false;
}

} // namespace SelectedFileKeys
