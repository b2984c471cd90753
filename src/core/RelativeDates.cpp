/*
 * Builds the shared formatter once, on first use, with abbreviated units.
 */
#include "core/RelativeDates.h"

const RelativeDateFormatter& relativeDateFormatter() {
    static const RelativeDateFormatter formatter = [] {
        RelativeDateFormatter f;
        f.unitsStyle = RelativeDateFormatter::UnitsStyle::Abbreviated;
        return f;
    }();
    return formatter;
}
