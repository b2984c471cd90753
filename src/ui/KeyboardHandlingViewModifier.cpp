#include "ui/KeyboardHandlingViewModifier.h"

#include "ui/KeyboardMonitor.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

KeyboardHandlingViewModifier::KeyboardHandlingViewModifier(QWidget* view, KeyboardHandling* handler)
    : QObject(view), m_keyboardMonitor(KeyboardMonitor::shared()), m_view(view), m_handler(handler),
      m_id(handler->id()) {
    view->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { updateFocus(); });
    connect(&m_keyboardMonitor, &KeyboardMonitor::focusWidgetMoved, this,
            [this] { updateFocus(); });
    updateFocus();
}

KeyboardHandlingViewModifier::~KeyboardHandlingViewModifier() {
    // The view is being destroyed: it must not be asked for its id any more.
    if (m_keyboardMonitor.focusedHandler() == m_handler)
        m_keyboardMonitor.setFocusedHandler(nullptr);
}

void KeyboardHandlingViewModifier::updateFocus() {
    // The window's own focus widget: focus stays put while the window is inactive.
    QWidget* focus = m_view ? m_view->window()->focusWidget() : nullptr;
    const bool focused =
        focus && m_view->isVisible() && (focus == m_view || m_view->isAncestorOf(focus));
    if (focused != m_isFocused) {
        m_isFocused = focused;
        focusChanged(focused);
    } else if (focused && m_keyboardMonitor.focusedHandler() != m_handler) {
        // Another view registered meanwhile (a view shown again registers itself by the
        // focus widget it had): the view that holds the focus widget now wins.
        m_keyboardMonitor.setFocusedHandler(m_handler);
    }
}

void KeyboardHandlingViewModifier::focusChanged(bool focused) {
    if (focused)
        m_keyboardMonitor.setFocusedHandler(m_handler);
    else
        m_keyboardMonitor.clearFocusedHandler(m_id);
}

void KeyboardHandlingViewModifier::disappeared() {
    m_isFocused = false;
    m_keyboardMonitor.clearFocusedHandler(m_id);
}

bool KeyboardHandlingViewModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view)
        return false;
    if (event->type() == QEvent::Hide)
        disappeared();
    else if (event->type() == QEvent::Show || event->type() == QEvent::FocusIn)
        updateFocus();
    return false;
}
