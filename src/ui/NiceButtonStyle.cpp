/*
 * Maps a button's state to its colours, highlight stops and scale. The disabled state overrides
 * everything else; otherwise light and dark looks differ in fill, border, shadow and highlight,
 * and the scale prefers press over hover.
 */
#include "ui/NiceButtonStyle.h"

#include "ui/Color.h"
#include "ui/Colors.h"

namespace {

// Multiplies the existing alpha: white at 0.1 gives alpha 0.1, while a colour already at 0.5 would
// end at 0.05.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

const QColor& NiceButtonStyle::lightButtonColor() {
    // Built once, on the first call.
    static const QColor color = colorFromHex(QStringLiteral("#FAF9F6"));
    return color;
}

const QColor& NiceButtonStyle::darkButtonColor() {
    static const QColor color = colorFromHex(QStringLiteral("#303030"));
    return color;
}

NiceButtonStyle::Look NiceButtonStyle::look(bool dark, bool enabled, bool hovered, bool pressed,
                                            const QColor& primary) {
    Look look;
    // The disabled look ignores hover, press and the primary colour.
    if (!enabled) {
        look.text = Colors::gray();
        look.fill = withOpacity(Colors::gray(), 0.3);
        look.border = withOpacity(Colors::gray(), 0.3);
        look.shadow = Qt::transparent;
        look.highlight = {{0, Qt::transparent}};
        look.scale = 1;
        return look;
    }
    look.text = hovered || pressed ? primary : Colors::blue();
    if (dark) {
        look.fill = darkButtonColor();
        look.border = withOpacity(Qt::white, 0.1);
        look.shadow = Qt::transparent;
        const QColor glow = withOpacity(lightButtonColor(), 0.05);
        look.highlight = {{0, glow}, {1, glow}};
    } else {
        look.fill = lightButtonColor();
        look.border = withOpacity(Qt::white, 0.7);
        look.shadow = withOpacity(primary, 0.1);
        look.highlight = {
            {0, Qt::transparent}, {0.5, withOpacity(Colors::blue(), 0.05)}, {1, Qt::transparent}};
    }
    // Press wins over hover, so a pressed button under the pointer is at 0.95.
    look.scale = pressed ? kPressedScale : hovered ? kHoveredScale : 1;
    return look;
}
