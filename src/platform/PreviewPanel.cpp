#include "platform/PreviewPanel.h"

namespace {
PreviewPanel*& sharedPanel() {
    static PreviewPanel* panel = nullptr;
    return panel;
}
} // namespace

PreviewPanel::~PreviewPanel() {
    if (sharedPanel() == this)
        sharedPanel() = nullptr;
}

PreviewPanel* PreviewPanel::shared() {
    return sharedPanel();
}

void PreviewPanel::setShared(PreviewPanel* panel) {
    sharedPanel() = panel;
}

bool PreviewPanel::offerToDelegate(const PreviewPanelEvent& event) {
    return m_delegate && m_delegate->handleEvent(*this, event);
}
