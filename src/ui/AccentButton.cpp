#include "ui/AccentButton.h"

#include "ui/Colors.h"

#include <QStyleOptionButton>
#include <QStylePainter>

AccentButton::AccentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setDefault(true);
}

QPalette AccentButton::accentPalette() const {
    QPalette accent = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        accent.setCurrentColorGroup(group);
        const QColor fill = Colors::selectionFill(accent);
        accent.setColor(group, QPalette::Button, fill);
        accent.setColor(group, QPalette::ButtonText,
                        accent.color(group, QPalette::HighlightedText));
    }
    accent.setCurrentColorGroup(palette().currentColorGroup());
    return accent;
}

// Drawn by the style with the accent in the button roles: the style's own shape, focus
// frame and pressed look stay.
void AccentButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (isEnabled())
        option.palette = accentPalette();
    painter.drawControl(QStyle::CE_PushButton, option);
}
