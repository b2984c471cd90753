#pragma once

#include "core/SettingsTypes.h"

#include <QList>
#include <QWidget>

class AppSettings;
class QVariantAnimation;

// One item of the onboarding's step indicator: the step's symbol (a check mark once
// completed, else its number in a filled circle) and its title. Upcoming steps are
// faint; a click on a completed step goes back to it. Hovering shows a faint rounded
// background, on every item.
// The indicator works as a row of tabs for the keyboard and screen readers: the current
// and the completed steps take the keyboard (Tab, or Left and Right from a neighbour),
// Return or Space goes back to a completed one; a screen reader hears a page tab that
// is selected when current and described as completed.
class OnboardingStepView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 20;
    static constexpr int kSpacing = 12;
    static constexpr int kPadding = 8;
    static constexpr double kCornerRadius = 12;
    static constexpr double kUpcomingOpacity = 0.3;

    OnboardingStepView(const QList<OnboardingStep>& allSteps, int index, AppSettings& settings,
                       QWidget* parent = nullptr);

    // The position of the stored step in allSteps, -1 when it is not one of them.
    int currentPosition() const;
    bool isCompleted() const { return m_index < currentPosition(); }
    bool isUpcoming() const { return currentPosition() < m_index; }
    bool isHover() const { return m_isHover; }
    QString symbolName() const;
    QString title() const;
    double drawnOpacity() const { return m_opacity; }

    QSize sizeHint() const override;
    // Goes back to this step when it is a completed one; whether it did.
    bool goBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHover(bool hover);
    void stepChanged();
    void updateFocusPolicy();
    void focusNeighbour(int direction);

    QList<OnboardingStep> m_allSteps;
    int m_index;
    AppSettings& m_settings;
    bool m_isHover = false;
    double m_hoverAmount = 0;
    double m_opacity;
    QVariantAnimation* m_hoverAnimation;
    QVariantAnimation* m_opacityAnimation;
};
