#pragma once

#include "core/SettingsTypes.h"

#include <QList>
#include <QString>

// The onboarding's steps as its screens show them.
namespace OnboardingSteps {
// "Welcome", "Setup", "Finish", "Complete".
QString title(OnboardingStep step);
// The steps of the indicator, in order; `done` is never one of them.
const QList<OnboardingStep>& indicatorSteps();
// A step change animates like a critically damped spring of one second.
inline constexpr int kTransitionMs = 1000;
} // namespace OnboardingSteps
