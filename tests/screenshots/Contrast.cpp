/*
 * Finds where text sits on a rendered screen and measures its contrast from the captured pixels.
 * widgetTexts walks the screen's labels, check boxes and radio buttons and turns each visible text
 * into an area in the screen's coordinates, with the contrast it must reach. measuredContrast then
 * reads one such area of an image and picks background and text colours by how often each colour
 * occurs. Disabled widgets get Colors' lower minimum.
 */
#include "Contrast.h"

#include "ui/Colors.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Colours closer to the background than this are not text.
constexpr double kStandsOut = 1.3;
// The text's own colour fills the cores of several glyphs; a colour seen fewer times is
// a blend at an edge, or a speck of something else.
constexpr int kGlyphCore = 3;

double minimumFor(const QWidget* widget) {
    return widget->isEnabled() ? Colors::kReadableContrast : Colors::kDisabledContrast;
}

// Only the top-left corner is mapped and the size is kept, since mapping between widgets only
// moves.
QRect inScreen(QWidget* screen, const QWidget* widget, const QRect& rect) {
    return QRect(widget->mapTo(screen, rect.topLeft()), rect.size());
}

std::optional<TextArea> buttonText(QWidget* screen, QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element;
    if (qobject_cast<QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    else
        return std::nullopt; // push buttons draw on fills of their own
    // The style's rect for the text beside the indicator, so the box or circle itself is left out
    // of the area.
    const QRect contents = button->style()->subElementRect(element, &option, button);
    return TextArea{button->text(), inScreen(screen, button, contents), minimumFor(button)};
}

} // namespace

QList<TextArea> widgetTexts(QWidget* screen) {
    QList<TextArea> areas;
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        // Labels holding only whitespace draw no glyphs and are skipped.
        if (!label->isVisibleTo(screen) || label->text().trimmed().isEmpty())
            continue;
        areas.append(
            {label->text(), inScreen(screen, label, label->contentsRect()), minimumFor(label)});
    }
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(screen) || button->text().isEmpty())
            continue;
        if (const std::optional<TextArea> area = buttonText(screen, button))
            areas.append(*area);
    }
    return areas;
}

std::optional<double> measuredContrast(const QImage& image, const QRect& rect) {
    const QRect area = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    if (counts.isEmpty())
        return std::nullopt;
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const QColor behind = QColor::fromRgb(background);
    std::optional<double> strongest;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // E.g. 100 pixels: 80 white, 12 black, 6 grey, 2 red: red is skipped as an edge blend,
        // white against itself is 1:1 and falls below kStandsOut, and the higher of black's and
        // grey's ratios is returned.
        if (it.value() < kGlyphCore)
            continue;
        const double contrast = Colors::contrastRatio(QColor::fromRgb(it.key()), behind);
        if (contrast >= kStandsOut && (!strongest || contrast > *strongest))
            strongest = contrast;
    }
    return strongest;
}
