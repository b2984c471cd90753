/*
 * Works as an event filter on the view and, if given, its safe area, and returns false so the
 * widgets still handle each event. A paint is filled with the translucent window colour before the
 * widget's own drawing. Shows, child polishes and layout requests strip scroll-area backgrounds.
 */
#include "launcher/ThemeBackgroundModifier.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

ThemeBackgroundModifier::ThemeBackgroundModifier(QWidget* view, double opacity, QWidget* safeArea)
    : QObject(view), m_view(view), m_opacity(opacity), m_safeArea(safeArea) {
    // With both off, the only background is the one painted here.
    view->setAttribute(Qt::WA_StyledBackground, false);
    view->setAutoFillBackground(false);
    view->installEventFilter(this);
    if (m_safeArea)
        m_safeArea->installEventFilter(this);
}

// Runs before the widget's own painting, so its content lands on top.
void ThemeBackgroundModifier::paintBackground(QWidget* on) {
    QPainter painter(on);
    QWidget* window = on->window();
    // The clip applies only when a radius was set and the window is translucent; otherwise the
    // whole rect is filled.
    if (m_windowCornerRadius > 0 && window->testAttribute(Qt::WA_TranslucentBackground)) {
        QPainterPath shape;
        // The window rect is moved into `on`'s coordinates: for `on` at (16, 16) in the window,
        // the rounded rect starts at (-16, -16).
        shape.addRoundedRect(QRectF(window->rect()).translated(-on->mapTo(window, QPoint())),
                             m_windowCornerRadius, m_windowCornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(shape);
    }
    QColor color = m_view->palette().color(QPalette::Window);
    // The palette's alpha is replaced: an opacity of 0.8 gives 80% cover.
    color.setAlphaF(float(m_opacity));
    painter.fillRect(on->rect(), color);
}

// Rerun on each show, child polish and layout request, so scroll areas added later lose their
// background and frame too.
void ThemeBackgroundModifier::clearScrollBackgrounds() {
    for (QAbstractScrollArea* area : m_view->findChildren<QAbstractScrollArea*>()) {
        area->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        area->setFrameShape(QFrame::NoFrame);
    }
}

bool ThemeBackgroundModifier::eventFilter(QObject* watched, QEvent* event) {
    if (m_safeArea && watched == m_safeArea) {
        // The view is inside: painted once, here, it leaves no seam at the view's edges.
        if (event->type() == QEvent::Paint && m_view->isVisible())
            paintBackground(m_safeArea);
        return false;
    }
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (!m_safeArea)
            paintBackground(m_view);
        break;
    case QEvent::Hide:
        // The safe area paints only while the view is visible, so it is repainted on hide to drop
        // the fill and on show to add it.
        if (m_safeArea)
            m_safeArea->update();
        break;
    case QEvent::Show:
        if (m_safeArea)
            m_safeArea->update();
        [[fallthrough]];
    case QEvent::ChildPolished:
    case QEvent::LayoutRequest:
        clearScrollBackgrounds();
        break;
    default:
        break;
    }
    return false;
}
