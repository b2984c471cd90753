#include "platform/widgets/PreviewPanelWindow.h"

#include "platform/X11Properties.h"
#include "platform/widgets/PreviewView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

PreviewPanelWindow::PreviewPanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new PreviewView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusPolicy(Qt::StrongFocus);
    resize(720, 540);
    setShared(this);
}

PreviewPanelWindow::~PreviewPanelWindow() = default;

void PreviewPanelWindow::reloadData() {
    std::optional<PreviewItem> item;
    if (PreviewPanelDataSource* source = dataSource()) {
        if (source->numberOfPreviewItems(*this) > 0)
            item = source->previewItemAt(*this, 0);
    }
    m_view->setPreviewItem(item);
    setWindowTitle(item ? item->title : QString());
}

void PreviewPanelWindow::placeOnFirstShow() {
    if (m_placed)
        return;
    m_placed = true;
    if (QScreen* screen = this->screen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    }
}

void PreviewPanelWindow::showAboveOwner() {
    show();
    // Qt names the transient parent to an X11 window manager only for dialog-like windows,
    // and the preview stays a normal one, which may go full screen; so it is said here,
    // right after the map request. By the windows' handles: a change of window flags
    // makes new native windows.
    xcb_connection_t* connection = x11Connection();
    if (!connection || !windowHandle() || !m_owner || !m_owner->windowHandle())
        return;
    const auto owner = xcb_window_t(m_owner->windowHandle()->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(windowHandle()->winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    xcb_flush(connection);
}

void PreviewPanelWindow::makeKeyAndOrderFront() {
    placeOnFirstShow();
    showAboveOwner();
    raise();
    activateWindow();
}

void PreviewPanelWindow::orderFrontRegardless() {
    placeOnFirstShow();
    showAboveOwner();
    raise();
}

void PreviewPanelWindow::orderOut() {
    if (!QWidget::isVisible())
        return;
    hide();
    exitFullScreenMode();
    emit orderedOut();
}

bool PreviewPanelWindow::event(QEvent* event) {
    // Still unmapped: the window system reads the transient parent as it maps the window,
    // and a change of window flags may have given the panel a new native window.
    if (event->type() == QEvent::Show && !event->spontaneous() && m_owner &&
        m_owner->windowHandle())
        windowHandle()->setTransientParent(m_owner->windowHandle());
    return QWidget::event(event);
}

void PreviewPanelWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    exitFullScreenMode();
    emit orderedOut();
}

void PreviewPanelWindow::setLevel(int level) {
    m_level = level;
    // Anything above the normal level stays above ordinary windows; raising decides
    // the order among those that do.
    const bool onTop = level > kNormalLevel;
    if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool wasVisible = QWidget::isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        showAboveOwner(); // changing the flags hides the window
}

void PreviewPanelWindow::enterFullScreenMode() {
    placeOnFirstShow();
    setWindowState(windowState() | Qt::WindowFullScreen);
    showAboveOwner();
    raise();
    // A full-screen preview covers everything: it must take Escape.
    activateWindow();
}

void PreviewPanelWindow::exitFullScreenMode() {
    // Only the state changes: a hidden panel stays hidden.
    setWindowState(windowState() & ~Qt::WindowFullScreen);
}

bool PreviewPanelWindow::isInFullScreenMode() const {
    return windowState() & Qt::WindowFullScreen;
}

void PreviewPanelWindow::keyPressEvent(QKeyEvent* event) {
    handleKey(event, PreviewPanelEvent::Type::KeyDown);
}

void PreviewPanelWindow::keyReleaseEvent(QKeyEvent* event) {
    handleKey(event, PreviewPanelEvent::Type::KeyUp);
}

void PreviewPanelWindow::handleKey(QKeyEvent* event, PreviewPanelEvent::Type type) {
    if (m_forwarding) {
        event->ignore();
        return;
    }
    if (const std::optional<KeyEvent> key = KeyEvent::fromQt(*event)) {
        if (offerToDelegate({type, *key})) {
            event->accept();
            return;
        }
    }
    forwardToContents(event);
}

void PreviewPanelWindow::forwardToContents(QKeyEvent* event) {
    QWidget* target = m_view->keyTarget();
    if (!target) {
        event->ignore();
        return;
    }
    // An event the contents ignore comes back up to this window: do not pass it again.
    m_forwarding = true;
    QCoreApplication::sendEvent(target, event);
    m_forwarding = false;
}
