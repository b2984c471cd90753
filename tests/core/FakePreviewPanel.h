/*
 * Implements the preview panel for tests: each override records a short tag in log and updates
 * plain fields instead of showing anything. The deliver method lets a test push an event through
 * the delegate path. reloadData reads from the data source, so a source must be set before
 * reloading for shownItem to fill.
 */
#pragma once

#include "platform/PreviewPanel.h"

#include <QStringList>

// A preview panel that only keeps its state and a log of the calls it got.
class FakePreviewPanel : public PreviewPanel {
public:
    // Registers this object through setShared as soon as it is built.
    FakePreviewPanel() { setShared(this); }

    void reloadData() override {
        log << QStringLiteral("reload");
        // Cleared first, so a reload with no source or zero items leaves nothing shown rather than
        // the previous item.
        shownItem.reset();
        // Only the first item is taken, however many the source reports.
        if (dataSource() && dataSource()->numberOfPreviewItems(*this) > 0)
            shownItem = dataSource()->previewItemAt(*this, 0);
    }
    bool isVisible() const override { return visible; }
    void makeKeyAndOrderFront() override {
        log << QStringLiteral("makeKey");
        visible = true;
    }
    void orderFrontRegardless() override {
        log << QStringLiteral("front");
        visible = true;
    }
    void orderOut() override {
        log << QStringLiteral("out");
        visible = false;
    }
    int level() const override { return currentLevel; }
    void setLevel(int level) override {
        log << QStringLiteral("level=%1").arg(level);
        currentLevel = level;
    }
    void enterFullScreenMode() override {
        log << QStringLiteral("enterFull");
        fullScreen = true;
        // Entering full screen also makes the panel visible, while leaving it keeps visible as it
        // was.
        visible = true;
    }
    void exitFullScreenMode() override {
        log << QStringLiteral("exitFull");
        fullScreen = false;
    }
    bool isInFullScreenMode() const override { return fullScreen; }

    // Lets a test call offerToDelegate directly and returns its result.
    bool deliver(const PreviewPanelEvent& event) { return offerToDelegate(event); }

    QStringList log;
    std::optional<PreviewItem> shownItem;
    bool visible = false;
    bool fullScreen = false;
    int currentLevel = kNormalLevel;
};
