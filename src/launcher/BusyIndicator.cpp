/*
 * Draws eight spokes around the widget's centre with stepped opacity; a 100 ms timer moves the
 * brightest spoke one place per tick while the widget is shown.
 */
#include "launcher/BusyIndicator.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 8;
constexpr int kStepMs = 100;
} // namespace

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Searching"));
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps after the last spoke, so the step runs 0 to 7 and repeats.
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent* event) {
    // The timer runs only while shown, so a hidden indicator costs no repaints.
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::WindowText);
    QPen pen(color, side / 10.0, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // Opacity grows with a spoke's distance from the step: at step 0 spoke 0 gets 0.2 and
        // spoke 7 gets 0.2 + 0.8·7/8 = 0.9.
        color.setAlphaF(0.2f + 0.8f * float((i + kSpokes - m_step) % kSpokes) / kSpokes);
        pen.setColor(color);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.4));
        // Each spoke is drawn at the top, then the painter turns 45° back for the next.
        painter.rotate(-360.0 / kSpokes);
    }
}
