#pragma once

#include "platform/keys/KeyEvent.h"

#include <QString>
#include <QUrl>
#include <optional>

class PreviewPanel;

// What the panel previews: a file URL and the title shown with it.
struct PreviewItem {
    QUrl url;
    QString title;
};

// Supplies the panel's items; the panel asks again after every reloadData().
class PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual int numberOfPreviewItems(PreviewPanel& panel) = 0;
    virtual std::optional<PreviewItem> previewItemAt(PreviewPanel& panel, int index) = 0;
};

// An event that reached the panel while it had the keyboard.
struct PreviewPanelEvent {
    enum class Type { KeyDown, KeyUp, Other };
    Type type = Type::Other;
    KeyEvent key;
};

// Gets the first look at the panel's events; what it leaves, the panel handles itself.
class PreviewPanelDelegate {
public:
    virtual ~PreviewPanelDelegate() = default;
    virtual bool handleEvent(PreviewPanel& panel, const PreviewPanelEvent& event) = 0;
};

// The one shared preview window, as the core drives it: no widgets here. The widget
// library registers the real window with setShared() when it is created; until then (and
// in programs without widgets) a panel that only keeps its state stands in, so there is
// always a shared panel.
class PreviewPanel {
public:
    // Window levels, as numbers: higher stands above lower.
    static constexpr int kNormalLevel = 0;
    static constexpr int kFloatingLevel = 3;

    virtual ~PreviewPanel();

    // The registered panel, or the state-only one; never none.
    static PreviewPanel* shared();
    // Registers `panel` (none goes back to the state-only panel).
    static void setShared(PreviewPanel* panel);

    PreviewPanelDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(PreviewPanelDataSource* source) { m_dataSource = source; }
    PreviewPanelDelegate* delegate() const { return m_delegate; }
    void setDelegate(PreviewPanelDelegate* delegate) { m_delegate = delegate; }

    // Asks the data source again and shows what it gives.
    virtual void reloadData() = 0;
    virtual bool isVisible() const = 0;
    // Shows the panel in front and gives it the keyboard.
    virtual void makeKeyAndOrderFront() = 0;
    // Brings the panel to the front even while another program is active, without the keyboard.
    virtual void orderFrontRegardless() = 0;
    // Hides the panel. Full-screen mode ends with it: the next showing is in a window
    // unless it asks for full screen again.
    virtual void orderOut() = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    // Full-screen mode on the panel's own screen.
    virtual void enterFullScreenMode() = 0;
    virtual void exitFullScreenMode() = 0;
    virtual bool isInFullScreenMode() const = 0;

protected:
    // Hands an event to the delegate; false when there is none or it declines.
    bool offerToDelegate(const PreviewPanelEvent& event);

private:
    PreviewPanelDataSource* m_dataSource = nullptr;
    PreviewPanelDelegate* m_delegate = nullptr;
};
