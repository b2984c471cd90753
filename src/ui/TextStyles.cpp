/*
 * Builds QFonts from the application font at the fixed pixel size and weight that the header gives
 * each TextStyle.
 */
#include "ui/TextStyles.h"

#include <QApplication>
#include <QWidget>

namespace TextStyles {

QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Headline shares Body's 13 pixels and differs only by the DemiBold weight. The return after the
// switch covers a value outside the enum.
QFont font(TextStyle style) {
    switch (style) {
    case TextStyle::Body:
        return systemFont(kBody);
    case TextStyle::Callout:
        return systemFont(kCallout);
    case TextStyle::Subheadline:
        return systemFont(kSubheadline);
    case TextStyle::Footnote:
        return systemFont(kFootnote);
    case TextStyle::Headline:
        return systemFont(kHeadline, QFont::DemiBold);
    case TextStyle::Title:
        return systemFont(kTitle);
    case TextStyle::LargeTitle:
        return systemFont(kLargeTitle);
    }
    return systemFont(kBody);
}

void apply(QWidget* widget, TextStyle style) {
    widget->setFont(font(style));
}

} // namespace TextStyles
