/*
 * Draws a push button whose scale is animated between the scales of NiceButtonStyle looks. Every
 * state change (hover, press, release, enabling) first updates the state. animateScale then runs
 * m_scaleAnimation from the scale drawn now to currentLook().scale, and each step stores m_scale
 * and repaints. paintEvent draws the current look at that scale.
 */
#include "ui/NiceButton.h"

#include "ui/Colors.h"
#include "ui/TextStyles.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Room around the shape for the shadow and the hover growth, so neither is clipped.
constexpr int kMargin = 6;

} // namespace

NiceButton::NiceButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_scaleAnimation(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    // Each animation step becomes the scale that paintEvent draws.
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toDouble();
        update();
    });
    // Press and release both aim at currentLook().scale, which reads isDown(): 0.95 while the
    // button is down, then back to the hover or rest scale.
    connect(this, &QPushButton::pressed, this,
            [this] { animateScale(NiceButtonStyle::kPressDurationMs, true); });
    connect(this, &QPushButton::released, this,
            [this] { animateScale(NiceButtonStyle::kPressDurationMs, true); });
}

QFont NiceButton::labelFont() const {
    QFont font = TextStyles::font(TextStyle::Body);
    font.setWeight(QFont::Bold);
    return font;
}

QSize NiceButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // For text 60 px wide and 17 px high, this is 84 by 33, plus kMargin on each side, so 96 by
    // 45.
    return QSize(metrics.horizontalAdvance(text()) + 2 * NiceButtonStyle::kHorizontalPadding,
                 metrics.height() + 2 * NiceButtonStyle::kVerticalPadding) +
           QSize(2 * kMargin, 2 * kMargin);
}

NiceButtonStyle::Look NiceButton::currentLook() const {
    return NiceButtonStyle::look(Colors::isDark(palette()), isEnabled(), m_isHovering, isDown(),
                                 palette().color(QPalette::WindowText));
}

void NiceButton::animateScale(int durationMs, bool spring) {
    // Starting from m_scale rather than the old end value lets an interrupted animation carry on
    // from the scale on screen.
    m_scaleAnimation->stop();
    m_scaleAnimation->setDuration(durationMs);
    m_scaleAnimation->setEasingCurve(spring ? QEasingCurve::OutCubic : QEasingCurve::InOutQuad);
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(currentLook().scale);
    m_scaleAnimation->start();
}

void NiceButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    // Set before animateScale, which reads it through currentLook.
    m_isHovering = true;
    animateScale(NiceButtonStyle::kHoverDurationMs, false);
}

void NiceButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    m_isHovering = false;
    animateScale(NiceButtonStyle::kHoverDurationMs, false);
}

void NiceButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        animateScale(NiceButtonStyle::kEnabledDurationMs, false);
}

void NiceButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Only applies without modifiers; a Return or Enter with a modifier goes on to
        // QPushButton.
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void NiceButton::paintEvent(QPaintEvent*) {
    const NiceButtonStyle::Look look = currentLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn inside the margin so the shadow and the growth up to 1.02 stay within the widget.
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    painter.translate(area.center());
    painter.scale(m_scale, m_scale);
    // Scales about the area's centre rather than the widget's corner.
    painter.translate(-area.center());

    QPainterPath shape;
    shape.addRoundedRect(area, NiceButtonStyle::kCornerRadius, NiceButtonStyle::kCornerRadius);

    // The shadow, blurred by hand: a few widening, fading copies of the shape.
    if (look.shadow.alpha() > 0) {
        // kShadowRadius of 4 gives four layers, each with a quarter of the shadow's alpha. They
        // are drawn outermost first, each grown by i and shifted down by kShadowOffsetY. Near the
        // shape all four overlap, so the shadow is densest there and fades outward.
        const int steps = int(NiceButtonStyle::kShadowRadius);
        for (int i = steps; i >= 1; --i) {
            QColor layer = look.shadow;
            layer.setAlphaF(look.shadow.alphaF() / float(steps));
            QPainterPath blur;
            blur.addRoundedRect(
                area.adjusted(-i, -i, i, i).translated(0, NiceButtonStyle::kShadowOffsetY),
                NiceButtonStyle::kCornerRadius + i, NiceButtonStyle::kCornerRadius + i);
            painter.fillPath(blur, layer);
        }
    }
    painter.fillPath(shape, look.fill);
    painter.strokePath(shape, QPen(look.border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    painter.setFont(labelFont());
    painter.setPen(look.text);
    painter.drawText(area, Qt::AlignCenter, text());

    QLinearGradient highlight(area.topLeft(), area.bottomRight());
    highlight.setStops(look.highlight);
    // Painted over the text as well, so the label is tinted too.
    painter.fillPath(shape, highlight);

    // The ring is drawn on top of every look, the disabled one included.
    if (hasFocus()) {
        QColor ring = Colors::blue();
        ring.setAlphaF(0.5f);
        painter.strokePath(shape, QPen(ring, 2));
    }
}
