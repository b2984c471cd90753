#include "settings/OnboardingStepView.h"

#include "core/AppSettings.h"
#include "settings/OnboardingSteps.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// The platform's default animation: a quarter second, eased.
constexpr int kDefaultAnimationMs = 250;

QFont titleFont() {
    QFont font = TextStyles::font(TextStyle::Body);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

OnboardingStepView::OnboardingStepView(const QList<OnboardingStep>& allSteps, int index,
                                       AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_allSteps(allSteps), m_index(index), m_settings(settings),
      m_hoverAnimation(new QVariantAnimation(this)),
      m_opacityAnimation(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title());
    m_opacity = isUpcoming() ? kUpcomingOpacity : 1;
    m_hoverAnimation->setDuration(kDefaultAnimationMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverAmount = v.toDouble();
        update();
    });
    m_opacityAnimation->setDuration(OnboardingSteps::kTransitionMs);
    m_opacityAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_opacityAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
    connect(&m_settings, &AppSettings::changed, this, &OnboardingStepView::stepChanged);
}

int OnboardingStepView::currentPosition() const {
    return int(m_allSteps.indexOf(m_settings.onboarding()));
}

QString OnboardingStepView::symbolName() const {
    return isCompleted() ? QStringLiteral("checkmark.circle.fill")
                         : QStringLiteral("%1.circle.fill").arg(m_index + 1);
}

QString OnboardingStepView::title() const {
    return OnboardingSteps::title(m_allSteps.value(m_index));
}

QSize OnboardingStepView::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    return QSize(kPadding + kIconSize + kSpacing + metrics.horizontalAdvance(title()) + kPadding,
                 kPadding + std::max(kIconSize, metrics.height()) + kPadding);
}

void OnboardingStepView::stepChanged() {
    update(); // the symbol may have changed
    const double target = isUpcoming() ? kUpcomingOpacity : 1;
    const bool running = m_opacityAnimation->state() == QAbstractAnimation::Running;
    const double heading = running ? m_opacityAnimation->endValue().toDouble() : m_opacity;
    if (qFuzzyCompare(target, heading))
        return;
    m_opacityAnimation->stop();
    m_opacityAnimation->setStartValue(m_opacity);
    m_opacityAnimation->setEndValue(target);
    m_opacityAnimation->start();
}

void OnboardingStepView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hoverAmount > 0) {
        QColor fill = Colors::secondaryText(palette());
        fill.setAlphaF(float(0.1 * m_hoverAmount * fill.alphaF()));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, fill);
    }
    painter.setOpacity(m_opacity);
    const QColor primary = palette().color(QPalette::WindowText);
    // Completed: the check mark in its own colour; upcoming: secondary; current: primary.
    const QColor symbolColor = isCompleted()  ? Colors::green()
                               : isUpcoming() ? Colors::secondaryText(palette())
                                              : primary;
    const int iconTop = (height() - kIconSize) / 2;
    painter.drawPixmap(QRect(kPadding, iconTop, kIconSize, kIconSize),
                       Symbols::pixmap(symbolName(), kIconSize, symbolColor, devicePixelRatioF()));
    painter.setFont(titleFont());
    painter.setPen(isUpcoming() ? Colors::secondaryText(palette()) : primary);
    const QRect text(kPadding + kIconSize + kSpacing, 0,
                     width() - kPadding * 2 - kIconSize - kSpacing, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading, title());
}

void OnboardingStepView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHover(true);
}

void OnboardingStepView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHover(false);
}

void OnboardingStepView::setHover(bool hover) {
    if (hover == m_isHover)
        return;
    m_isHover = hover;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverAmount);
    m_hoverAnimation->setEndValue(hover ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void OnboardingStepView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (isCompleted())
        m_settings.setOnboarding(m_allSteps[m_index]);
}
