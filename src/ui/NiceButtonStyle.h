#pragma once

#include <QColor>
#include <QGradientStops>
#include <QPalette>

// The look of the onboarding buttons in each state: a rounded fill with a thin border
// and a soft shadow, a faint diagonal highlight over the label, and a slight growth on
// hover and shrink on press.
struct NiceButtonStyle {
    static constexpr double kCornerRadius = 12;
    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 8;
    static constexpr double kShadowRadius = 4;
    static constexpr double kShadowOffsetY = 2;
    static constexpr double kPressedScale = 0.95;
    static constexpr double kHoveredScale = 1.02;
    // Springs become eased animations of the same duration.
    static constexpr int kPressDurationMs = 500;
    static constexpr int kHoverDurationMs = 200;
    static constexpr int kEnabledDurationMs = 200;

    struct Look {
        QColor text;
        QColor fill;
        QColor border;
        QColor shadow;
        QGradientStops highlight;
        double scale = 1;
    };

    // "#FAF9F6" and "#303030", made once.
    static const QColor& lightButtonColor();
    static const QColor& darkButtonColor();

    // `primary` is the palette's text colour.
    static Look look(bool dark, bool enabled, bool hovered, bool pressed, const QColor& primary);
};
