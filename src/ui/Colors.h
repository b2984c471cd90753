#pragma once

#include <QColor>
#include <QPalette>

// Colours the screens name by role rather than by value.
namespace Colors {
// Text of lesser weight (paths, captions): the text colour, faded.
QColor secondaryText(const QPalette& palette, QPalette::ColorRole role = QPalette::WindowText);
// The platform's standard grey and green, as the symbols of buttons use them.
QColor gray();
QColor green();
// The standard red and blue: warnings, and the accent of links and onboarding buttons.
QColor red();
QColor blue();
// Whether the palette is a dark one (Qt 6.4 has no colour-scheme query).
bool isDark(const QPalette& palette);
} // namespace Colors
