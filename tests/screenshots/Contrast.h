#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class QImage;
class QWidget;

// A text whose contrast is measured on a rendered screen: where it is drawn (in the
// screen's coordinates) and the contrast it must reach against what is behind it.
struct TextArea {
    QString what;
    QRect rect;
    double minimum;
};

// The texts every screen is checked for: each visible label and check box or radio
// button text, 3:1 when disabled and 4.5:1 otherwise.
QList<TextArea> widgetTexts(QWidget* screen);

// The contrast of the text in `rect` of `image` against its background, both read from
// the pixels: the background is the area's commonest colour, the text the colour of the
// glyphs' cores, where nothing is blended: the one furthest from the background among
// those seen several times. None when nothing stands out.
std::optional<double> measuredContrast(const QImage& image, const QRect& rect);
