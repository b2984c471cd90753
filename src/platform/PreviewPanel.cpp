#include "platform/PreviewPanel.h"

namespace {

// Keeps the panel's state and shows nothing; it never calls its data source or delegate,
// which may be gone by the time a real panel has taken over.
class StateOnlyPreviewPanel : public PreviewPanel {
public:
    void reloadData() override {}
    bool isVisible() const override { return m_visible; }
    void makeKeyAndOrderFront() override { m_visible = true; }
    void orderFrontRegardless() override { m_visible = true; }
    void orderOut() override {
        m_visible = false;
        m_fullScreen = false;
    }
    int level() const override { return m_level; }
    void setLevel(int level) override { m_level = level; }
    void enterFullScreenMode() override {
        m_fullScreen = true;
        m_visible = true;
    }
    void exitFullScreenMode() override { m_fullScreen = false; }
    bool isInFullScreenMode() const override { return m_fullScreen; }

private:
    bool m_visible = false;
    bool m_fullScreen = false;
    int m_level = kNormalLevel;
};

PreviewPanel*& registeredPanel() {
    static PreviewPanel* panel = nullptr;
    return panel;
}

} // namespace

PreviewPanel::~PreviewPanel() {
    if (registeredPanel() == this)
        registeredPanel() = nullptr;
}

PreviewPanel* PreviewPanel::shared() {
    if (PreviewPanel* panel = registeredPanel())
        return panel;
    static StateOnlyPreviewPanel stateOnly;
    return &stateOnly;
}

void PreviewPanel::setShared(PreviewPanel* panel) {
    registeredPanel() = panel;
}

bool PreviewPanel::offerToDelegate(const PreviewPanelEvent& event) {
    return m_delegate && m_delegate->handleEvent(*this, event);
}
