#include "ui/Colors.h"

namespace Colors {

QColor secondaryText(const QPalette& palette, QPalette::ColorRole role) {
    QColor color = palette.color(role);
    color.setAlphaF(0.55f);
    return color;
}

QColor gray() {
    return QColor::fromRgbF(0.557f, 0.557f, 0.576f);
}

QColor green() {
    return QColor::fromRgbF(0.196f, 0.843f, 0.294f);
}

QColor red() {
    return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}

QColor blue() {
    return QColor::fromRgbF(0.0f, 0.478f, 1.0f);
}

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace Colors
