#pragma once

#include "ui/NiceButtonStyle.h"

#include <QPushButton>

class QVariantAnimation;

// A push button drawn in NiceButtonStyle: bold text, the rounded fill, border, shadow
// and highlight of its state, scaled about its centre with the style's animations.
// Return and Enter press it as Space does, for keyboard users.
class NiceButton : public QPushButton {
    Q_OBJECT
public:
    explicit NiceButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    bool isHovering() const { return m_isHovering; }
    // The look of the current state, and the scale drawn right now (mid-animation).
    NiceButtonStyle::Look currentLook() const;
    double currentScale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animateScale(int durationMs, bool spring);
    QFont labelFont() const;

    bool m_isHovering = false;
    double m_scale = 1;
    QVariantAnimation* m_scaleAnimation;
};
