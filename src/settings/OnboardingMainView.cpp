/*
 * Hosts the onboarding: a screen area above a step indicator bar. The step stored in AppSettings
 * picks the screen. On every AppSettings change stepStored builds the screen for a new step, and
 * slideTo moves it in while the old one moves out. finishSlide then settles the positions and
 * deletes the old screen. The indicator starts transparent and reveal fades it in, after a pause
 * only on the start step. The current screen's first NiceButton is the focus proxy. It gets the
 * keyboard when the panel becomes key, and after a change when the keyboard was in the old screen
 * or nowhere.
 */
#include "settings/OnboardingMainView.h"

#include "core/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "settings/OnboardingDoneView.h"
#include "settings/OnboardingPreferencesView.h"
#include "settings/OnboardingStartView.h"
#include "settings/OnboardingStepView.h"
#include "settings/OnboardingSteps.h"
#include "ui/Divider.h"
#include "ui/NiceButton.h"
#include "ui/NotificationNames.h"

#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The thin material under the indicator: the window colour, half see-through.
class IndicatorBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor material = palette().color(QPalette::Window);
        material.setAlphaF(0.5f);
        painter.fillRect(rect(), material);
    }
};

// To a screen reader the bar is the list of the step tabs.
QAccessibleInterface* indicatorInterface(const QString& className, QObject* object) {
    // IndicatorBar has no Q_OBJECT, so Qt reports its class name as QWidget. The dynamic_cast then
    // picks the bar out of all plain widgets, and null leaves every other object to its usual
    // interface.
    if (className != QLatin1String("QWidget") || !dynamic_cast<IndicatorBar*>(object))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
}

NiceButton* primaryButton(QWidget* screen) {
    // The first NiceButton among all descendants; null for no screen or a screen without one.
    return screen ? screen->findChild<NiceButton*>() : nullptr;
}

} // namespace

OnboardingMainView::OnboardingMainView(AppSettings& settings, FileAccessManager& fileAccessManager,
                                       QWidget* parent)
    : OnboardingMainView(settings, fileAccessManager, OnboardingSteps::indicatorSteps(), parent) {}

OnboardingMainView::OnboardingMainView(AppSettings& settings, FileAccessManager& fileAccessManager,
                                       const QList<OnboardingStep>& allSteps, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_fileAccessManager(fileAccessManager),
      m_allSteps(allSteps), m_screenArea(new QWidget(this)), m_indicator(new QWidget(this)) {
    setObjectName(QStringLiteral("OnboardingMainView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_screenArea, 1);
    layout->addWidget(m_indicator);

    auto* indicator = new QVBoxLayout(m_indicator);
    indicator->setContentsMargins(0, 0, 0, 0);
    indicator->setSpacing(0);
    indicator->addWidget(makeDivider(m_indicator, DividerStyle::Etched));
    // A function-local static, so the factory is installed once per process, on the first
    // construction; the comma yields true to initialise it.
    static const bool accessible = (QAccessible::installFactory(indicatorInterface), true);
    Q_UNUSED(accessible)
    auto* bar = new IndicatorBar(m_indicator);
    bar->setAccessibleName(QStringLiteral("Steps"));
    bar->setFixedHeight(kIndicatorHeight);
    indicator->addWidget(bar);
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(kIndicatorSpacing);
    row->addStretch(1);
    // One step view per step and an arrow between neighbours: three steps give three views and two
    // arrows, centred by the stretches at both ends.
    for (int i = 0; i < m_allSteps.size(); ++i) {
        auto* item = new OnboardingStepView(m_allSteps, i, m_settings, bar);
        m_stepViews << item;
        row->addWidget(item, 0, Qt::AlignVCenter);
        if (i + 1 < m_allSteps.size())
            row->addWidget(new QLabel(QStringLiteral("→"), bar), 0, Qt::AlignVCenter);
    }
    row->addStretch(1);

    m_indicatorOpacity = new QGraphicsOpacityEffect(m_indicator);
    m_indicatorOpacity->setOpacity(0);
    m_indicator->setGraphicsEffect(m_indicatorOpacity);
    m_revealAnimation = new QPropertyAnimation(m_indicatorOpacity, "opacity", this);
    m_revealAnimation->setDuration(kRevealMs);
    m_revealAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_revealAnimation->setEndValue(1.0);
    m_revealDelay.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the indicator waits the whole second.
    m_revealDelay.setTimerType(Qt::PreciseTimer);
    m_revealDelay.setInterval(kRevealDelayMs);
    connect(&m_revealDelay, &QTimer::timeout, this, [this] { reveal(true); });

    // For done no screen is built.
    const OnboardingStep stored = m_settings.onboarding();
    if (stored != OnboardingStep::done) {
        m_shownStep = stored;
        m_current = makeScreen(stored);
        if (m_current) {
            m_current->setGeometry(m_screenArea->rect());
            m_current->show();
        }
    }
    // Focusing this view focuses the screen's button; a null button clears the proxy.
    setFocusProxy(primaryButton(m_current));
    connect(&m_settings, &AppSettings::changed, this, &OnboardingMainView::stepStored);
    // The panel coming up gives the keyboard to the screen's button, so Return or Space
    // moves on; after the root view's own focus handling, which is queued too.
    NotificationCenter::defaultCenter().addObserver(
        NotificationNames::floatingPanelDidBecomeKey, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { focusScreen(); }, Qt::QueuedConnection);
        });
}

OnboardingMainView::~OnboardingMainView() = default;

double OnboardingMainView::stepOpacity() const {
    return m_indicatorOpacity->opacity();
}

bool OnboardingMainView::isSliding() const {
    // m_slide is null between slides, as finishSlide clears it.
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

QWidget* OnboardingMainView::makeScreen(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::start:
        return new OnboardingStartView(m_settings, m_screenArea);
    case OnboardingStep::preferences:
        return new OnboardingPreferencesView(m_settings, m_fileAccessManager, m_screenArea);
    case OnboardingStep::demo:
        return new OnboardingDoneView(m_settings, m_screenArea);
    case OnboardingStep::done:
        return nullptr;
    }
    return nullptr;
}

void OnboardingMainView::stepStored() {
    const OnboardingStep stored = m_settings.onboarding();
    // done maps to no screen, so it compares equal with an empty m_shownStep. Changes to other
    // settings leave the step alone and return here without rebuilding.
    const std::optional<OnboardingStep> wanted =
        stored == OnboardingStep::done ? std::nullopt : std::optional(stored);
    if (wanted == m_shownStep)
        return;
    m_shownStep = wanted;
    slideTo(wanted ? makeScreen(*wanted) : nullptr);
}

void OnboardingMainView::slideTo(QWidget* incoming) {
    // A slide still running is ended first, so the screen it was removing is deleted and at most
    // two screens and one animation exist.
    finishSlide();
    // Read before the screens change: whether the keyboard was inside the outgoing screen.
    const bool hadFocus = m_current && m_current->isAncestorOf(focusWidget());
    const QRect area = m_screenArea->rect();
    m_leaving = m_current;
    m_current = incoming;
    setFocusProxy(primaryButton(m_current));
    m_slide = new QParallelAnimationGroup(this);
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    const int width = area.width();
    if (m_current) {
        // Example: with an 800-wide area, left to right, the new screen goes from x = -800 to 0
        // and the old from 0 to 800; right to left mirrors both.
        m_current->setGeometry(area.translated(leftToRight ? -width : width, 0));
        m_current->show();
        auto* in = new QPropertyAnimation(m_current, "pos", m_slide);
        in->setEndValue(area.topLeft());
        m_slide->addAnimation(in);
    }
    if (m_leaving) {
        auto* out = new QPropertyAnimation(m_leaving, "pos", m_slide);
        out->setEndValue(area.translated(leftToRight ? width : -width, 0).topLeft());
        m_slide->addAnimation(out);
    }
    for (int i = 0; i < m_slide->animationCount(); ++i) {
        // The cast holds because only QPropertyAnimations were added above.
        auto* animation = static_cast<QPropertyAnimation*>(m_slide->animationAt(i));
        animation->setDuration(OnboardingSteps::kTransitionMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(m_slide, &QAbstractAnimation::finished, this, &OnboardingMainView::finishSlide);
    m_slide->start();
    // Moves the keyboard to the new screen when it was in the old one or nowhere.
    if (hadFocus || !focusWidget())
        focusScreen();
}

// Ends a running slide at its end state: the incoming screen in place, the other gone.
void OnboardingMainView::finishSlide() {
    if (!m_slide)
        return;
    // Clearing m_slide first makes isSliding false and a nested call return at once. deleteLater
    // is used because this may run from the group's own finished signal.
    QParallelAnimationGroup* slide = std::exchange(m_slide, nullptr);
    slide->stop();
    slide->deleteLater();
    // Snaps the new screen into place in case the slide was cut short.
    if (m_current)
        m_current->setGeometry(m_screenArea->rect());
    if (m_leaving)
        m_leaving->deleteLater();
    m_leaving = nullptr;
}

void OnboardingMainView::focusScreen() {
    if (NiceButton* button = primaryButton(m_current); button && isVisible())
        button->setFocus(Qt::OtherFocusReason);
}

void OnboardingMainView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // During a slide the animation owns the positions; finishSlide sets the final geometry.
    if (m_current && !isSliding())
        m_current->setGeometry(m_screenArea->rect());
}

void OnboardingMainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_current && !isSliding())
        m_current->setGeometry(m_screenArea->rect());
    // The reveal runs once per view; later shows only refit the screen.
    if (m_revealStarted)
        return;
    m_revealStarted = true;
    if (m_settings.onboarding() == OnboardingStep::start)
        m_revealDelay.start();
    else
        reveal(false);
}

// Going away cuts the pause short; the indicator is revealed all the same.
void OnboardingMainView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_revealDelay.isActive()) {
        m_revealDelay.stop();
        reveal(true);
    }
}

void OnboardingMainView::reveal(bool animated) {
    if (!animated) {
        // Stops a running fade so it cannot overwrite the full opacity.
        m_revealAnimation->stop();
        m_indicatorOpacity->setOpacity(1);
        return;
    }
    // Starting from the current opacity lets a fade continue from where it is instead of jumping
    // back to 0.
    m_revealAnimation->setStartValue(m_indicatorOpacity->opacity());
    m_revealAnimation->start();
}
