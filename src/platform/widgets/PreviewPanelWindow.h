#pragma once

#include "platform/PreviewPanel.h"

#include <QWidget>

class PreviewView;

// The shared preview panel: one top-level window that previews the first item of its
// data source. It registers itself as PreviewPanel::shared() when created. Its delegate
// gets the first look at every key; what the delegate leaves scrolls the contents.
class PreviewPanelWindow : public QWidget, public PreviewPanel {
    Q_OBJECT
public:
    explicit PreviewPanelWindow(QWidget* parent = nullptr);
    ~PreviewPanelWindow() override;

    PreviewView* previewView() const { return m_view; }

    void reloadData() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;
    void orderOut() override;
    int level() const override { return m_level; }
    void setLevel(int level) override;
    void enterFullScreenMode() override;
    void exitFullScreenMode() override;
    bool isInFullScreenMode() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Offers a key to the delegate first, then to the shown contents.
    void handleKey(QKeyEvent* event, PreviewPanelEvent::Type type);
    void forwardToContents(QKeyEvent* event);
    void placeOnFirstShow();

    PreviewView* m_view;
    int m_level = kNormalLevel;
    bool m_placed = false;
    bool m_forwarding = false;
};
