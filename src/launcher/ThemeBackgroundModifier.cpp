#include "launcher/ThemeBackgroundModifier.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QWidget>

ThemeBackgroundModifier::ThemeBackgroundModifier(QWidget* view, double opacity)
    : QObject(view), m_view(view), m_opacity(opacity) {
    view->setAttribute(Qt::WA_StyledBackground, false);
    view->setAutoFillBackground(false);
    view->installEventFilter(this);
}

void ThemeBackgroundModifier::clearScrollBackgrounds() {
    for (QAbstractScrollArea* area : m_view->findChildren<QAbstractScrollArea*>()) {
        area->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        area->setFrameShape(QFrame::NoFrame);
    }
}

bool ThemeBackgroundModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        // Runs before the view's own painting, so its content lands on top.
        QPainter painter(m_view);
        QColor color = m_view->palette().color(QPalette::Window);
        color.setAlphaF(float(m_opacity));
        painter.fillRect(m_view->rect(), color);
        break;
    }
    case QEvent::Show:
    case QEvent::ChildPolished:
    case QEvent::LayoutRequest:
        clearScrollBackgrounds();
        break;
    default:
        break;
    }
    return false;
}
