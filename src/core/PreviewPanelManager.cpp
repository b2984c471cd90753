#include "core/PreviewPanelManager.h"

#include "platform/Log.h"

namespace {

// The panel's own level, read once per run before the preview first raises it, so that
// leaving full screen puts back what the panel had rather than the full-screen level.
std::optional<int>& levelToRestore() {
    static std::optional<int> level;
    return level;
}

void rememberLevel(const PreviewPanel& panel) {
    if (!levelToRestore())
        levelToRestore() = panel.level();
}

} // namespace

PreviewPanelManager::PreviewPanelManager() {
    attach(*PreviewPanel::shared());
}

PreviewPanelManager::~PreviewPanelManager() {
    PreviewPanel* panel = PreviewPanel::shared();
    if (panel->dataSource() == this)
        panel->setDataSource(nullptr);
    if (panel->delegate() == this)
        panel->setDelegate(nullptr);
}

void PreviewPanelManager::attach(PreviewPanel& panel) {
    panel.setDataSource(this);
    panel.setDelegate(this);
}

void PreviewPanelManager::showPreview(const FilePtr& file, bool fullScreen) {
    PreviewPanel* panel = PreviewPanel::shared();
    if (!file) {
        printLine(QStringLiteral("Cannot show preview: No file provided"));
        clearAndOrderOut(*panel);
        return;
    }
    m_previewFile = file;
    // The panel may have been created after this manager.
    attach(*panel);
    panel->reloadData();
    if (!fullScreen) {
        if (!panel->isVisible())
            panel->makeKeyAndOrderFront();
        raiseLevel(*panel, kWindowLevel);
        // The launcher never activates the program, so the panel must come up regardless.
        panel->orderFrontRegardless();
    } else {
        raiseLevel(*panel, kFullScreenLevel);
        panel->enterFullScreenMode();
    }
}

void PreviewPanelManager::closePreview(bool exitFullScreen) {
    PreviewPanel* panel = PreviewPanel::shared();
    clearAndOrderOut(*panel);
    if (exitFullScreen)
        leaveFullScreen(*panel);
}

void PreviewPanelManager::leaveFullScreen(PreviewPanel& panel) {
    rememberLevel(panel);
    panel.setLevel(*levelToRestore());
    panel.exitFullScreenMode();
}

int PreviewPanelManager::numberOfPreviewItems(PreviewPanel&) {
    return m_previewFile ? 1 : 0;
}

std::optional<PreviewItem> PreviewPanelManager::previewItemAt(PreviewPanel&, int) {
    if (!m_previewFile)
        return std::nullopt;
    return PreviewItem{m_previewFile->previewItemUrl(), m_previewFile->previewItemTitle()};
}

bool PreviewPanelManager::handleEvent(PreviewPanel& panel, const PreviewPanelEvent& event) {
    if (event.type != PreviewPanelEvent::Type::KeyDown)
        return false;
    switch (event.key.keyCode) {
    case KeyEvent::F: {
        const quint64 both = KeyEvent::Control | KeyEvent::Command;
        if ((event.key.modifierFlags & both) != both)
            return false;
        enterFullScreen(panel);
        return true;
    }
    case KeyEvent::Escape: {
        // Left in full-screen mode, the panel would come back full screen at the next
        // preview, where Space alone no longer closes it.
        const bool fullScreen = panel.isInFullScreenMode();
        clearAndOrderOut(panel);
        if (fullScreen)
            leaveFullScreen(panel);
        return true;
    }
    default:
        return false;
    }
}

void PreviewPanelManager::clearAndOrderOut(PreviewPanel& panel) {
    m_previewFile = nullptr;
    panel.reloadData();
    panel.orderOut();
}

void PreviewPanelManager::enterFullScreen(PreviewPanel& panel) {
    if (!panel.isVisible())
        return;
    raiseLevel(panel, kFullScreenLevel);
    panel.enterFullScreenMode();
}

void PreviewPanelManager::raiseLevel(PreviewPanel& panel, int level) {
    rememberLevel(panel);
    panel.setLevel(level);
}
