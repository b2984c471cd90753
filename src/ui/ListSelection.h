#pragma once

#include <QPalette>

class QStyleOptionViewItem;

namespace ListSelection {
// The palette to draw a row of `option`'s list with: the selection drawn as focused only
// while the list is its window's focus widget (kept while the window is inactive, so a
// panel that loses the focus for a moment does not flicker).
QPalette palette(const QStyleOptionViewItem& option);
} // namespace ListSelection
