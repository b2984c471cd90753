#pragma once

#include "platform/PreviewPanel.h"

#include <QPointer>
#include <QWidget>

class PreviewView;

// The shared preview panel: one top-level window that previews the first item of its
// data source. It registers itself as PreviewPanel::shared() when created. Its delegate
// gets the first look at every key; what the delegate leaves scrolls the contents.
// Given an owner, it stands above the owner's window as its transient, which is what
// window managers honour to stack one window above another that stays on top.
class PreviewPanelWindow : public QWidget, public PreviewPanel {
    Q_OBJECT
public:
    explicit PreviewPanelWindow(QWidget* parent = nullptr);
    ~PreviewPanelWindow() override;

    PreviewView* previewView() const { return m_view; }
    QWidget* owner() const { return m_owner; }
    void setOwner(QWidget* owner) { m_owner = owner; }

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

signals:
    // The shown panel was ordered out or closed.
    void orderedOut();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Offers a key to the delegate first, then to the shown contents.
    void handleKey(QKeyEvent* event, PreviewPanelEvent::Type type);
    void forwardToContents(QKeyEvent* event);
    void placeOnFirstShow();
    void showAboveOwner();

    PreviewView* m_view;
    QPointer<QWidget> m_owner;
    int m_level = kNormalLevel;
    bool m_placed = false;
    bool m_forwarding = false;
};
