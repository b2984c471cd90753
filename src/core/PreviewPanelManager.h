#pragma once

#include "core/File.h"
#include "platform/PreviewPanel.h"

// Drives the shared preview panel for one launcher panel: it is the panel's data source
// and delegate, holds the one file being previewed, shows the panel above the launcher
// (in a window or full screen), hides it, and takes Escape (which also leaves full
// screen) and Control-Command-F while the panel has the keyboard. Main thread only.
class PreviewPanelManager : public PreviewPanelDataSource, public PreviewPanelDelegate {
public:
    // Above the launcher's floating level, so the preview stands in front of it.
    static constexpr int kWindowLevel = PreviewPanel::kFloatingLevel + 1;
    static constexpr int kFullScreenLevel = 1000;

    PreviewPanelManager();
    ~PreviewPanelManager() override;
    PreviewPanelManager(const PreviewPanelManager&) = delete;
    PreviewPanelManager& operator=(const PreviewPanelManager&) = delete;

    const FilePtr& previewFile() const { return m_previewFile; }
    void setPreviewFile(FilePtr file) { m_previewFile = std::move(file); }

    // Previews `file` in a window above the launcher or full screen; no file hides it.
    void showPreview(const FilePtr& file, bool fullScreen);
    // Clears and hides the preview; `exitFullScreen` also restores the level and leaves
    // full-screen mode.
    void closePreview(bool exitFullScreen);

    int numberOfPreviewItems(PreviewPanel& panel) override;
    std::optional<PreviewItem> previewItemAt(PreviewPanel& panel, int index) override;
    bool handleEvent(PreviewPanel& panel, const PreviewPanelEvent& event) override;

private:
    void attach(PreviewPanel& panel);
    void clearAndOrderOut(PreviewPanel& panel);
    void enterFullScreen(PreviewPanel& panel);
    // Restores the level the panel had before the preview raised it and leaves full screen.
    void leaveFullScreen(PreviewPanel& panel);
    static void raiseLevel(PreviewPanel& panel, int level);

    FilePtr m_previewFile;
};
