/*
 * Stores the whole text as its accessible name and elides it in the middle only when painting, to
 * the contents width. The size hints ask for the full text's width, and at least three ellipses'
 * width.
 */
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <cmath>

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent) {
    // Fixed vertical policy keeps the label at one line's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(text);
}

void ElidedLabel::setText(const QString& text) {
    // Identical text returns early and skips relayout and repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // sizeHint depends on the text, so the layout must be told.
    updateGeometry();
    update();
}

void ElidedLabel::setColorRole(QPalette::ColorRole role) {
    m_colorRole = role;
    update();
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const {
    // Rounded up: at a width rounded down the whole text would not fit and lose its middle.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))),
            fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(m_colorRole));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
