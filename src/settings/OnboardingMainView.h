#pragma once

#include "core/SettingsTypes.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class AppSettings;
class FileAccessManager;
class OnboardingStepView;
class QGraphicsOpacityEffect;
class QParallelAnimationGroup;
class QPropertyAnimation;

// The first-run guide inside the launcher panel: the screen of the stored onboarding
// step above a step indicator. Every move stores the step at once, so a restart resumes
// there; storing `done` ends it. Screens slide in from the leading edge while the old one
// slides out towards the trailing edge, both alive during the slide. The indicator (and
// the divider above it) appears 1 s after the guide first comes up on its first step,
// and at once on any later step.
class OnboardingMainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRevealDelayMs = 1000;
    static constexpr int kRevealMs = 2000;
    static constexpr int kIndicatorHeight = 59;
    static constexpr int kIndicatorSpacing = 8;

    OnboardingMainView(AppSettings& settings, FileAccessManager& fileAccessManager,
                       QWidget* parent = nullptr);
    OnboardingMainView(AppSettings& settings, FileAccessManager& fileAccessManager,
                       const QList<OnboardingStep>& allSteps, QWidget* parent = nullptr);
    ~OnboardingMainView() override;

    const QList<OnboardingStep>& allSteps() const { return m_allSteps; }
    double stepOpacity() const;
    // The step whose screen is shown (or coming in); none once the onboarding is done.
    std::optional<OnboardingStep> shownStep() const { return m_shownStep; }
    QWidget* currentScreen() const { return m_current; }
    // The screen sliding out, while a slide runs.
    QWidget* leavingScreen() const { return m_leaving; }
    bool isSliding() const;
    QList<OnboardingStepView*> stepViews() const { return m_stepViews; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stepStored();
    QWidget* makeScreen(OnboardingStep step);
    void slideTo(QWidget* incoming);
    void finishSlide();
    void reveal(bool animated);
    void focusScreen();

    AppSettings& m_settings;
    FileAccessManager& m_fileAccessManager;
    QList<OnboardingStep> m_allSteps;
    std::optional<OnboardingStep> m_shownStep;
    QWidget* m_screenArea;
    QWidget* m_indicator;
    QGraphicsOpacityEffect* m_indicatorOpacity;
    QPropertyAnimation* m_revealAnimation;
    QTimer m_revealDelay;
    bool m_revealStarted = false;
    QList<OnboardingStepView*> m_stepViews;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    QParallelAnimationGroup* m_slide = nullptr;
};
