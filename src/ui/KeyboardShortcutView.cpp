/*
 * Draws a KeyboardShortcut as a row of rounded caps. labelsChanged turns the shortcut into
 * m_labels, which feed the accessible name and capRects, and through them the size hint and the
 * painting. It runs on construction and on every real change of the shortcut, while a font change
 * only re-measures.
 */
#include "ui/KeyboardShortcutView.h"

#include "ui/ShortcutText.h"
#include "ui/TextStyles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace {

struct KeyGlyph {
    char32_t scalar;
    const char16_t* label;
};

constexpr std::array<KeyGlyph, 15> kGlyphs{{
    {0xF700, u"↑"},
    {0xF701, u"↓"},
    {0xF702, u"←"},
    {0xF703, u"→"},
    {0xF728, u"⌦"},
    {0xF729, u"\u2196\uFE0E"},
    {0xF72B, u"\u2198\uFE0E"},
    {0xF72C, u"⇞"},
    {0xF72D, u"⇟"},
    {0xF739, u"⌧"},
    {0x0008, u"⌫"},
    {0x0009, u"⇥"},
    {0x000D, u"↩"},
    {0x001B, u"⎋"},
    {0x0020, u"Space"},
}};

} // namespace

KeyboardShortcutView::KeyboardShortcutView(const KeyboardShortcut& shortcut, int charWidth,
                                           QWidget* parent)
    : QWidget(parent), m_shortcut(shortcut), m_charWidth(charWidth) {
    // Set before labelsChanged, because the caps are measured with this font.
    setFont(TextStyles::systemFont(kFontSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    labelsChanged();
}

void KeyboardShortcutView::setShortcut(const KeyboardShortcut& shortcut) {
    if (m_shortcut == shortcut)
        return;
    m_shortcut = shortcut;
    labelsChanged();
}

void KeyboardShortcutView::labelsChanged() {
    // For Ctrl with "\r", the labels are "Ctrl" and "↩" and the accessible name is "Ctrl+↩".
    m_labels = keyLabels(m_shortcut);
    setAccessibleName(m_labels.join(QLatin1Char('+')));
    updateGeometry();
    update();
}

QStringList KeyboardShortcutView::keyLabels(const KeyboardShortcut& shortcut) {
    QStringList labels = ShortcutText::modifierNames(shortcut.modifiers);
    // A key without a glyph shows its own character in upper case, so "w" becomes "W".
    labels << keySymbol(shortcut.key).value_or(shortcut.key.toUpper());
    return labels;
}

std::optional<QString> KeyboardShortcutView::keySymbol(const QString& character) {
    if (character.isEmpty())
        return std::nullopt;
    // Compared by the first code point, so a character outside the BMP is matched whole and not by
    // its first surrogate.
    const char32_t scalar = character.toUcs4().value(0);
    for (const KeyGlyph& glyph : kGlyphs)
        if (glyph.scalar == scalar)
            return QString::fromUtf16(glyph.label);
    return std::nullopt;
}

QColor KeyboardShortcutView::capColor(bool dark) {
    return dark ? QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.8f) : QColor::fromRgbF(0.98f, 0.98f, 0.98f);
}

QColor KeyboardShortcutView::textColor(bool dark) {
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

bool KeyboardShortcutView::isDark() const {
    // Lightness runs from 0 to 255; a window colour below the middle counts as dark.
    return palette().color(QPalette::Window).lightness() < 128;
}

QList<QRect> KeyboardShortcutView::capRects() const {
    const QFontMetrics metrics(font());
    QList<QRect> rects;
    int x = 0;
    for (const QString& label : m_labels) {
        // Every cap is at least m_charWidth wide, so single letters of different widths get caps
        // of the same width.
        const int textWidth = std::max(m_charWidth, metrics.horizontalAdvance(label));
        const QRect cap(x, 0, textWidth + 2 * kPadding, metrics.height() + 2 * kPadding);
        rects << cap;
        // right() is x + width - 1. With kPadding and kSpacing of 1, m_charWidth of 10 and the
        // labels "Ctrl" (24 px) and "W" (9 px), the caps are 26 and 12 wide and sit at x 0 and 27.
        x = cap.right() + 1 + kSpacing;
    }
    return rects;
}

QSize KeyboardShortcutView::sizeHint() const {
    const QList<QRect> rects = capRects();
    if (rects.isEmpty())
        return {0, 0};
    // For the example above this gives a width of 39; every cap has the same height, so the last
    // one's height serves.
    return {rects.last().right() + 1, rects.last().height()};
}

void KeyboardShortcutView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark();
    const QList<QRect> rects = capRects();
    // Centres the row vertically when the widget is taller than its hint.
    const int top = (height() - (rects.isEmpty() ? 0 : rects.first().height())) / 2;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRect cap = rects[i].translated(0, top);
        QPainterPath path;
        path.addRoundedRect(QRectF(cap), kCornerRadius, kCornerRadius);
        painter.fillPath(path, capColor(dark));
        painter.setPen(textColor(dark));
        painter.drawText(cap, Qt::AlignCenter, m_labels[i]);
    }
}

void KeyboardShortcutView::changeEvent(QEvent* event) {
    // The colours depend on the palette and the size on the font, so each change needs only its
    // own refresh.
    if (event->type() == QEvent::PaletteChange)
        update();
    else if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
