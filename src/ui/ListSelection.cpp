/*
 * Chooses a list row's selection palette by whether the list is its window's focus widget.
 */
#include "ui/ListSelection.h"

#include "ui/Colors.h"

#include <QStyleOptionViewItem>
#include <QWidget>

namespace ListSelection {

QPalette palette(const QStyleOptionViewItem& option) {
    // Uses the window's focus widget, not the application's, so it stays set while the window is
    // inactive; a null widget counts as unfocused.
    const bool hasKeyboard =
        option.widget && option.widget->window()->focusWidget() == option.widget;
    return Colors::listSelectionPalette(option.palette, hasKeyboard);
}

} // namespace ListSelection
