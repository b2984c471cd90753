/*
 * Computes colours by role from a palette, using WCAG 2 luminance and contrast. blended flattens a
 * translucent colour onto its background, contrastRatio measures the result, and readableOn moves
 * a colour's HSL lightness in 1% steps toward black or white until it reaches a minimum.
 * readablePalette, selectionFill, secondaryText and readableStatus all go through readableOn.
 * Unless a group is passed explicitly, colours come from the palette's current colour group.
 */
#include "ui/Colors.h"

#include <algorithm>
#include <cmath>

namespace Colors {

namespace {

// How much fainter secondary text is than the text it accompanies.
constexpr float kSecondaryOpacity = 0.55f;
// Secondary text on a selected row is faded too; the fill leaves it room for that.
constexpr double kSelectionContrast = 8.0;
// The selection of a list without the keyboard: a wash of the text colour, as faint as
// the platform's unemphasised selection.
constexpr float kUnfocusedSelectionOpacity = 0.15f;

// Undoes the sRGB curve for a channel in 0–1; below 0.04045 the curve is a straight line. Example:
// 0.5 gives (0.555 / 1.055)^2.4 ≈ 0.214.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Highlighted text sits on the adjusted selection fill, not on the raw Highlight colour; any role
// not listed falls back to the window.
QColor background(const QPalette& palette, QPalette::ColorRole role) {
    switch (role) {
    case QPalette::HighlightedText:
        return selectionFill(palette);
    case QPalette::Text:
        return palette.color(QPalette::Base);
    case QPalette::ButtonText:
        return palette.color(QPalette::Button);
    default:
        return palette.color(QPalette::Window);
    }
}

// What text of a colour group may be drawn on: the window, fields, buttons, and the
// panes of tab widgets and group boxes, which styles lift a little above the button
// colour (Fusion by about a quarter).
QList<QColor> surfacesOf(const QPalette& palette, QPalette::ColorGroup group) {
    const QColor button = palette.color(group, QPalette::Button);
    // Dark palettes lighten the button colour by 25% and light ones darken it by 10%, so the
    // lifted pane always differs from the button colour.
    const QColor lifted = isDark(palette) ? button.lighter(125) : button.darker(110);
    return {palette.color(group, QPalette::Window), palette.color(group, QPalette::Base), button,
            lifted};
}

// Readable on each of `surfaces`: moved on from one to the next until all pass.
QColor readableOnAll(const QColor& color, const QList<QColor>& surfaces, double minimum) {
    // The first readableOn blends any alpha against the first surface (the window), so later
    // surfaces see an opaque colour. A second pass rechecks surfaces already passed after a later
    // one moved the colour; nothing runs past it.
    QColor readable = color;
    for (int round = 0; round < 2; ++round)
        for (const QColor& surface : surfaces)
            readable = readableOn(readable, surface, minimum);
    return readable;
}

} // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a), second = relativeLuminance(b);
    // The 0.05 added to each side is the WCAG flare term; max/min makes the order irrelevant.
    // White on black: 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor blended(const QColor& color, const QColor& background) {
    const QColor top = color.toRgb(), bottom = background.toRgb();
    const float alpha = top.alphaF();
    // The result is opaque and the background's own alpha is ignored. Black at alpha 0.5 over
    // white gives grey 0.5.
    auto mix = [alpha](float over, float under) { return over * alpha + under * (1 - alpha); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QColor readableOn(const QColor& color, const QColor& background, double minimum) {
    const QColor opaque = blended(color, background);
    if (contrastRatio(opaque, background) >= minimum)
        return opaque;
    // Black reaches more contrast than white on a background above this luminance.
    const bool darker = relativeLuminance(background) > std::sqrt(1.05 * 0.05) - 0.05;
    const QColor hsl = opaque.toHsl();
    QColor variant = opaque;
    // Each step covers 1% of the distance to black or white. From lightness 0.6 going darker, step
    // 10 gives 0.54. Step 100 reaches pure black or white, which is returned even if it still
    // falls short.
    for (int step = 1; step <= 100; ++step) {
        const float start = hsl.lightnessF();
        const float lightness =
            darker ? start * (1 - step / 100.0f) : start + (1 - start) * (step / 100.0f);
        variant = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
        if (contrastRatio(variant, background) >= minimum)
            break;
    }
    return variant;
}

QPalette readablePalette(const QPalette& palette) {
    QPalette readable = palette;
    // Surfaces and source colours are read from the unmodified palette, so changes to one group
    // never affect another. Required contrast: 4.5 × 1.4 = 6.3, and 3.0 × 1.4 = 4.2 for disabled
    // text.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QList<QColor> surfaces = surfacesOf(palette, group);
        const double figure = group == QPalette::Disabled ? kDisabledContrast : kReadableContrast;
        const auto roles = group == QPalette::Disabled
                               ? QList{QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                       QPalette::PlaceholderText}
                               : QList{QPalette::PlaceholderText};
        for (const QPalette::ColorRole role : roles)
            readable.setColor(
                group, role,
                readableOnAll(palette.color(group, role), surfaces, figure * kRenderingRoom));
    }
    return readable;
}

QColor selectionFill(const QPalette& palette) {
    // The fill is the colour that moves, against the fixed highlighted text, with contrast 8.
    return readableOn(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText),
                      kSelectionContrast);
}

QPalette listSelectionPalette(const QPalette& palette, bool hasKeyboard) {
    if (hasKeyboard)
        return palette;
    QPalette unfocused = palette;
    const QPalette::ColorGroup group = palette.currentColorGroup();
    const QColor inactive = palette.color(QPalette::Inactive, QPalette::Highlight);
    // Writes only into the current group, the one the caller paints with.
    if (inactive != palette.color(QPalette::Active, QPalette::Highlight)) {
        unfocused.setColor(group, QPalette::Highlight, inactive);
        unfocused.setColor(group, QPalette::HighlightedText,
                           palette.color(QPalette::Inactive, QPalette::HighlightedText));
        return unfocused;
    }
    // Black text on a white window gives a fill of about 0.85 grey.
    QColor wash = palette.color(QPalette::WindowText);
    wash.setAlphaF(kUnfocusedSelectionOpacity);
    unfocused.setColor(group, QPalette::Highlight, blended(wash, palette.color(QPalette::Window)));
    unfocused.setColor(group, QPalette::HighlightedText, palette.color(QPalette::WindowText));
    return unfocused;
}

QColor secondaryText(const QPalette& palette, QPalette::ColorRole role) {
    const QColor behind = background(palette, role);
    QColor faded = palette.color(role);
    // Multiplying keeps any existing translucency: an opaque colour ends at alpha 0.55 before
    // being made readable at 6.3.
    faded.setAlphaF(faded.alphaF() * kSecondaryOpacity);
    return readableOn(faded, behind, kReadableContrast * kRenderingRoom);
}

QColor readableStatus(const QColor& color, const QPalette& palette) {
    return readableOn(color, palette.color(QPalette::Window), kReadableContrast * kRenderingRoom);
}

// Fixed sRGB values, independent of the palette.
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

// Reads the window colour of the current group.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace Colors
