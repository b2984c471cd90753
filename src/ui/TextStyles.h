#pragma once

#include <QFont>

class QWidget;

// The text styles every screen uses, as fixed sizes in device-independent pixels (the
// design's points), so that a 13-point body reads the same at any font DPI.
enum class TextStyle { Body, Callout, Subheadline, Footnote, Headline, Title, LargeTitle };

namespace TextStyles {
inline constexpr int kBody = 13;
inline constexpr int kCallout = 12;
inline constexpr int kSubheadline = 11;
inline constexpr int kFootnote = 10;
inline constexpr int kHeadline = 13; // semibold
inline constexpr int kTitle = 22;
inline constexpr int kLargeTitle = 26;

// The application font at the style's size and weight.
QFont font(TextStyle style);
// The application font at `pixelSize`, for the few texts the design sizes by number.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// Sets the style's font on `widget`.
void apply(QWidget* widget, TextStyle style);
} // namespace TextStyles
