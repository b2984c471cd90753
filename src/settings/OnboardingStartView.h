#pragma once

#include <QWidget>

class AppSettings;
class NiceButton;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The welcome screen: the program's icon (when the program has one), its name, the
// subtitle and "Get Started". Its content fades in slowly each time the screen is made.
class OnboardingStartView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeInMs = 3000;
    static inline const QString kIconResource = QStringLiteral(":/icons/AppIcon.svg");

    explicit OnboardingStartView(AppSettings& settings, QWidget* parent = nullptr);

    double opacity() const;
    NiceButton* button() const { return m_button; }
    bool showsIcon() const { return m_showsIcon; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppSettings& m_settings;
    NiceButton* m_button;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_fadeIn;
    bool m_showsIcon = false;
};
