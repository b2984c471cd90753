/*
 * Draws and drives one item of the step indicator. Each item compares its own index with the
 * position of the stored step, read from the settings on every query, to decide whether it is
 * completed, current or upcoming. On every settings change it updates its focus policy, repaints
 * and animates its opacity towards 1 or the faint value; hovering animates a background amount
 * between 0 and 1. Clicks, keys and the accessible press action all end in goBack, which only
 * stores this item's step, so the resulting change reaches every item through the same signal.
 */
#include "settings/OnboardingStepView.h"

#include "core/AppSettings.h"
#include "settings/OnboardingSteps.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// The platform's default animation: a quarter second, eased.
constexpr int kDefaultAnimationMs = 250;

// Shared by sizeHint and paintEvent, so the measured title and the drawn one use the same font.
QFont titleFont() {
    QFont font = TextStyles::font(TextStyle::Body);
    font.setWeight(QFont::DemiBold);
    return font;
}

class StepAccessible : public QAccessibleWidget {
public:
    explicit StepAccessible(OnboardingStepView* step)
        : QAccessibleWidget(step, QAccessible::PageTab) {}

    OnboardingStepView* step() const { return static_cast<OnboardingStepView*>(widget()); }

    // The description follows the same order as the painting: completed is checked before
    // upcoming.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return step()->title();
        if (t == QAccessible::Description)
            return step()->isCompleted()  ? QStringLiteral("Completed")
                   : step()->isUpcoming() ? QStringLiteral("Upcoming")
                                          : QStringLiteral("Current step");
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Selected only on the current step. When the stored step is in none of the positions
        // (position -1), every item counts as upcoming and none is selected.
        state.selected = !step()->isCompleted() && !step()->isUpcoming();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action is offered only where goBack can act.
        if (step()->isCompleted())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name == pressAction())
            step()->goBack();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Answers only for this class name; for any other object it returns null, so Qt falls back to its
// other factories.
QAccessibleInterface* stepInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("OnboardingStepView"))
        return new StepAccessible(static_cast<OnboardingStepView*>(object));
    return nullptr;
}

} // namespace

OnboardingStepView::OnboardingStepView(const QList<OnboardingStep>& allSteps, int index,
                                       AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_allSteps(allSteps), m_index(index), m_settings(settings),
      m_hoverAnimation(new QVariantAnimation(this)),
      m_opacityAnimation(new QVariantAnimation(this)) {
    // A function-local static with a comma expression installs the factory once, on the first item
    // built, however many items follow.
    static const bool accessible = (QAccessible::installFactory(stepInterface), true);
    Q_UNUSED(accessible)
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title());
    updateFocusPolicy();
    // The first opacity is set without animation; later ones go through stepChanged.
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
    // Fires on any settings change, not only the step; stepChanged ignores changes that leave the
    // target opacity where it is.
    connect(&m_settings, &AppSettings::changed, this, &OnboardingStepView::stepChanged);
}

int OnboardingStepView::currentPosition() const {
    // indexOf gives -1 when the stored step is not in the list, for example once it is `done`.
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
    // Padding, icon, spacing, title, padding across; the taller of icon and text between paddings
    // down. A title 60 wide and 16 tall gives 108 by 36.
    return QSize(kPadding + kIconSize + kSpacing + metrics.horizontalAdvance(title()) + kPadding,
                 kPadding + std::max(kIconSize, metrics.height()) + kPadding);
}

// Only the steps one can be on take the keyboard, and never from a click: a click on a
// completed step moves the keyboard to the screen it brings back.
void OnboardingStepView::updateFocusPolicy() {
    setFocusPolicy(isUpcoming() ? Qt::NoFocus : Qt::TabFocus);
}

bool OnboardingStepView::goBack() {
    if (!isCompleted())
        return false;
    // Stores this item's step; this item and its neighbours then update through the settings'
    // changed signal.
    m_settings.setOnboarding(m_allSteps[m_index]);
    return true;
}

void OnboardingStepView::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Right means the next item in left-to-right layouts and the previous one in
        // right-to-left; the comparison flips the sign for the latter.
        focusNeighbour((event->key() == Qt::Key_Right) != rightToLeft ? +1 : -1);
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                  event->key() == Qt::Key_Space)) {
        // On the current step goBack does nothing, so the key goes on to the base class.
        if (goBack())
            return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingStepView::focusNeighbour(int direction) {
    // The siblings in their parent's child order; the search skips upcoming items and stops at
    // either end without wrapping.
    const QList<OnboardingStepView*> steps =
        parentWidget()->findChildren<OnboardingStepView*>(Qt::FindDirectChildrenOnly);
    const qsizetype at = steps.indexOf(this);
    for (qsizetype i = at + direction; i >= 0 && i < steps.size(); i += direction)
        if (steps[i]->focusPolicy() != Qt::NoFocus) {
            steps[i]->setFocus(Qt::TabFocusReason);
            return;
        }
}

void OnboardingStepView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Repaints so the focus ring appears or goes.
    update();
}

void OnboardingStepView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void OnboardingStepView::stepChanged() {
    updateFocusPolicy();
    update(); // the symbol may have changed
    const double target = isUpcoming() ? kUpcomingOpacity : 1;
    const bool running = m_opacityAnimation->state() == QAbstractAnimation::Running;
    // Compares with where the opacity is heading, so a repeated signal during a fade neither
    // restarts nor reverses it.
    const double heading = running ? m_opacityAnimation->endValue().toDouble() : m_opacity;
    if (qFuzzyCompare(target, heading))
        return;
    m_opacityAnimation->stop();
    // Starts from the opacity now drawn, so a fade cut short continues without a jump.
    m_opacityAnimation->setStartValue(m_opacity);
    m_opacityAnimation->setEndValue(target);
    m_opacityAnimation->start();
}

void OnboardingStepView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hoverAmount > 0) {
        QColor fill = Colors::secondaryText(palette());
        // At most a tenth of the colour's alpha, reached when hovering is fully in.
        fill.setAlphaF(float(0.1 * m_hoverAmount * fill.alphaF()));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, fill);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The 2-pixel ring is inset by 1 so its stroke stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius,
                                kCornerRadius);
    }
    // The step's opacity dims only the symbol and the title; the hover fill and the focus ring
    // above keep full strength.
    painter.setOpacity(m_opacity);
    const QColor primary = palette().color(QPalette::WindowText);
    // Completed: the check mark in its own colour; upcoming: secondary; current: primary.
    const QColor symbolColor = isCompleted()  ? Colors::green()
                               : isUpcoming() ? Colors::secondaryText(palette())
                                              : primary;
    // Centres the icon vertically; a 36-tall item puts it at 8.
    const int iconTop = (height() - kIconSize) / 2;
    painter.drawPixmap(QRect(kPadding, iconTop, kIconSize, kIconSize),
                       Symbols::pixmap(symbolName(), kIconSize, symbolColor, devicePixelRatioF()));
    painter.setFont(titleFont());
    painter.setPen(isUpcoming() ? Colors::secondaryText(palette()) : primary);
    // The title fills what is left to the right of the icon, less the trailing padding, centred
    // vertically.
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
    // Repeated enter or leave events for the same state do not restart the animation.
    if (hover == m_isHover)
        return;
    m_isHover = hover;
    m_hoverAnimation->stop();
    // Starts from the current amount, so leaving mid-fade reverses from where the fill is.
    m_hoverAnimation->setStartValue(m_hoverAmount);
    m_hoverAnimation->setEndValue(hover ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

// Taken here: a press no control takes moves the whole panel, and the window manager's
// move would keep the click's keyboard from the screen it brings back.
void OnboardingStepView::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void OnboardingStepView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Acts only for a left release inside the item, and only on a completed step.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) ||
        !isCompleted())
        return;
    // A click hands the keyboard to the screen it goes back to, even from a step that
    // had it.
    if (QWidget* focused = window()->focusWidget();
        focused && parentWidget()->isAncestorOf(focused))
        focused->clearFocus();
    // The focus is cleared before the step is stored, so no indicator item keeps the keyboard when
    // the screen changes.
    goBack();
}
