/*
 * Draws a file's kind as a symbol over a faint shadow, through a static paint that this widget and
 * other row painters share. iconInfo picks the folder entry for directories and otherwise asks the
 * content-type table. symbolSize scales the font's pixel size by 1.25, so 13 pixels give
 * qRound(16.25) = 16.
 */
#include "ui/FileIconView.h"

#include "ui/Symbols.h"

#include <QEvent>
#include <QFontInfo>
#include <QPainter>

namespace {
// Black at 0.1, one pixel down: just enough to lift a pale symbol off a pale background.
const QColor kShadowColor = QColor::fromRgbF(0, 0, 0, 0.1f);
constexpr int kShadowOffsetY = 1;
} // namespace

FileIconView::FileIconView(FilePtr file, QWidget* parent)
    : QWidget(parent), m_file(std::move(file)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FileIconView::setFile(FilePtr file) {
    if (file == m_file)
        return;
    m_file = std::move(file);
    setAccessibleName(m_file ? iconInfo(*m_file).symbolName : QString());
    update();
}

IconInfo FileIconView::iconInfo(const File& file) {
    if (file.isDirectory())
        return IconInfo::folder();
    return iconInfoForContentType(file.contentType());
}

int FileIconView::symbolSize(const QFont& font) {
    return qRound(QFontInfo(font).pixelSize() * 1.25);
}

void FileIconView::paint(QPainter& painter, const QRect& rect, const File& file, int size,
                         const std::optional<QColor>& tint) {
    const IconInfo info = iconInfo(file);
    // A painter with no device falls back to ratio 1, so the pixmaps come out at logical size.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Integer centring: a 16-pixel square in a 30-wide rect sits 7 pixels in. The shadow copy is
    // drawn first, one pixel lower, so the symbol paints over it.
    const QRect square(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2,
                       size, size);
    painter.drawPixmap(square.translated(0, kShadowOffsetY),
                       Symbols::pixmap(info.symbolName, size, kShadowColor, ratio));
    painter.drawPixmap(square,
                       Symbols::pixmap(info.symbolName, size, tint.value_or(info.color), ratio));
}

std::optional<QColor> FileIconView::selectionTint(const QPalette& palette,
                                                  QPalette::ColorRole textRole) {
    if (textRole != QPalette::HighlightedText)
        return std::nullopt;
    return palette.color(textRole);
}

QSize FileIconView::sizeHint() const {
    const int side = symbolSize(font());
    // One extra pixel of height keeps the shadow, drawn one pixel below the symbol, inside the
    // widget.
    return {side, side + kShadowOffsetY};
}

void FileIconView::paintEvent(QPaintEvent*) {
    if (!m_file)
        return;
    QPainter painter(this);
    paint(painter, rect(), *m_file, symbolSize(font()));
}

void FileIconView::changeEvent(QEvent* event) {
    // sizeHint depends on the font, so a font change must tell the layout to ask again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
