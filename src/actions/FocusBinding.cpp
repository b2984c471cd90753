/*
 * Keeps one widget and one focus-state value in step in both directions. The binding is parented
 * to the widget and dies with it. State changes call `apply`; the event filter reapplies on Show
 * and copies FocusIn back into the state.
 */
#include "actions/FocusBinding.h"

#include <QEvent>
#include <QWidget>

FocusBinding::FocusBinding(QWidget* widget, FocusState& state, FocusArea area)
    : QObject(widget), m_widget(widget), m_state(state), m_area(area) {
    widget->installEventFilter(this);
    connect(&state, &FocusState::changed, this, &FocusBinding::apply);
}

void FocusBinding::apply() {
    // The QPointer is null once the widget is gone. A hidden widget is caught up at its next Show,
    // and the `hasFocus` check avoids a redundant FocusIn.
    if (m_widget && m_state.is(m_area) && m_widget->isVisible() && !m_widget->hasFocus())
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool FocusBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget) {
        if (event->type() == QEvent::Show)
            apply();
        else if (event->type() == QEvent::FocusIn)
            m_state.setValue(m_area);
    }
    // False lets every event reach the widget as usual.
    return false;
}
