#pragma once

#include <QColor>
#include <QPalette>

// Colours the screens name by role rather than by value.
namespace Colors {
// The smallest contrast of information-carrying text against what is behind it, and of
// disabled text (WCAG 2 AA).
inline constexpr double kReadableContrast = 4.5;
inline constexpr double kDisabledContrast = 3.0;
// The thin strokes of small text seldom cover a whole pixel, so glyphs render fainter
// than their colour: colours are chosen with this much room above the figure.
inline constexpr double kRenderingRoom = 1.4;

// WCAG 2 relative luminance of an opaque sRGB colour, and the contrast of two such colours
// (1 to 21, either order). Alpha is ignored: blend first.
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);
// `color` drawn at its alpha over an opaque `background`.
QColor blended(const QColor& color, const QColor& background);
// The variant of `color` (its hue and saturation, lighter or darker, whichever way the
// background leaves more room) that reaches `minimum` contrast on `background`; `color`
// itself when it already does. Opaque; the closest variant to the original that passes.
QColor readableOn(const QColor& color, const QColor& background,
                  double minimum = kReadableContrast);

// `palette` with its fainter texts made readable: placeholder text on the window and
// base colours, and disabled text on what it is drawn on, with room to spare.
QPalette readablePalette(const QPalette& palette);

// The fill behind a selected row: the highlight colour, darkened or lightened until the
// highlighted text reads on it with room to spare for the fainter secondary line.
QColor selectionFill(const QPalette& palette);
// `palette` for drawing the selected row of a list: as it is while the list has the
// keyboard; otherwise with the platform's inactive selection colours, or, where those
// are the active ones, a faint wash of the text colour under plain text, so the eye can
// tell whether the keys go to the list.
QPalette listSelectionPalette(const QPalette& palette, bool hasKeyboard);
// Text of lesser weight (paths, captions): the text colour of `role`, faded, but never
// below the readable contrast on the colour `role` is drawn on (the window, the base, or
// the selection fill for highlighted text).
QColor secondaryText(const QPalette& palette, QPalette::ColorRole role = QPalette::WindowText);
// The platform's standard grey and green, as the symbols of buttons use them.
QColor gray();
QColor green();
// The standard red and blue: warnings, and the accent of links and onboarding buttons.
QColor red();
QColor blue();
// A status colour (green, red) for text on `palette`'s window, readable with room to spare.
QColor readableStatus(const QColor& color, const QPalette& palette);
// Whether the palette is a dark one (Qt 6.4 has no colour-scheme query).
bool isDark(const QPalette& palette);
} // namespace Colors
