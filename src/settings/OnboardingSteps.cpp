/*
 * Maps each step to its title, with an empty string for a value outside the enum, and keeps the
 * indicator's steps in one function-local list built on the first call and shared by every caller.
 */
#include "settings/OnboardingSteps.h"

namespace OnboardingSteps {

QString title(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::start:
        return QStringLiteral("Welcome");
    case OnboardingStep::preferences:
        return QStringLiteral("Setup");
    case OnboardingStep::demo:
        return QStringLiteral("Finish");
    case OnboardingStep::done:
        return QStringLiteral("Complete");
    }
    return {};
}

const QList<OnboardingStep>& indicatorSteps() {
    static const QList<OnboardingStep> steps{OnboardingStep::start, OnboardingStep::preferences,
                                             OnboardingStep::demo};
    return steps;
}

} // namespace OnboardingSteps
