#pragma once

// Spacing shared by the screens, in device-independent pixels.
namespace Metrics {
// Between the children of a row or a stack, and the padding around a row.
inline constexpr int kSpacing = 8;
inline constexpr int kPadding = 16;
// Header rows: one or two lines of text beside a file's icon.
inline constexpr int kHeaderRowHeight = 30;
} // namespace Metrics
