#pragma once

#include <QFrame>

// The thin horizontal line between two parts of a screen.
enum class DividerStyle {
    Hairline, // one pixel in the palette's mid tone: the panel and its palettes
    Etched,   // the style's sunken separator: settings and onboarding
};
QFrame* makeDivider(QWidget* parent, DividerStyle style);
