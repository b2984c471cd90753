#pragma once

class QVBoxLayout;
class QWidget;

// The frame most settings pages share: a column aligned to the leading edge with the
// given spacing, then flexible space, with the standard padding around it.
namespace SettingsLayout {
inline constexpr int kPadding = 16;
// The column's layout; the caller adds the controls and then a stretch.
QVBoxLayout* column(QWidget* page, int spacing = 20);
} // namespace SettingsLayout
