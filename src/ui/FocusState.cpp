#include "ui/FocusState.h"

#include "ui/KeyboardMonitor.h"

#include <QApplication>
#include <QWidget>

FocusState::FocusState(QWidget* root) : QObject(root), m_root(root) {
    connect(qApp, &QApplication::focusChanged, this, [this] { followFocusWidget(); });
}

void FocusState::registerArea(QWidget* widget, FocusArea area) {
    m_entries.append({widget, area});
}

QWidget* FocusState::shownWidget(FocusArea area) const {
    for (const Entry& entry : m_entries)
        if (entry.widget && entry.area == area && entry.widget->isVisibleTo(m_root->window()))
            return entry.widget;
    return nullptr;
}

OptionalFocusArea FocusState::areaOf(const QWidget* widget) const {
    if (!widget)
        return std::nullopt;
    for (const Entry& entry : m_entries)
        if (entry.widget && (entry.widget == widget || entry.widget->isAncestorOf(widget)) &&
            entry.widget->isVisibleTo(m_root->window()))
            return entry.area;
    return std::nullopt;
}

void FocusState::setFocusedArea(OptionalFocusArea area) {
    if (area) {
        if (QWidget* widget = shownWidget(*area)) {
            // While the window is hidden or inactive this only marks the widget as the
            // window's focus widget; it gets the keyboard when the window is activated.
            m_applying = true;
            widget->setFocus(Qt::OtherFocusReason);
            m_applying = false;
            KeyboardMonitor::shared().focusWidgetSet();
        }
    }
    store(area);
}

void FocusState::reapply() {
    if (m_area)
        setFocusedArea(m_area);
}

void FocusState::store(OptionalFocusArea area) {
    if (area == m_area)
        return;
    m_area = area;
    emit focusedAreaChanged(area);
}

void FocusState::followFocusWidget() {
    if (m_applying)
        return;
    QWidget* window = m_root->window();
    // Deactivation clears the application's focus widget but not the window's own.
    if (!window->isActiveWindow())
        return;
    store(areaOf(window->focusWidget()));
}
