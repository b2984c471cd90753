#pragma once

#include <QWidget>

class AppSettings;
class NiceButton;

// The finish screen: what the program does, in two tiles, then "Let's Go!", which ends
// the onboarding for good.
class OnboardingDoneView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileMaximumWidth = 200;

    explicit OnboardingDoneView(AppSettings& settings, QWidget* parent = nullptr);

    NiceButton* button() const { return m_button; }

private:
    AppSettings& m_settings;
    NiceButton* m_button;
};
