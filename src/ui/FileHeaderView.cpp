/*
 * Lays out and paints a two-line file row: icon and name above the display path, vertically
 * centred in a given rect. rowLayout is the one source of all three rects, so paint draws the path
 * exactly where pathRect, and with it the tooltip test in event, looks for it. The widget keeps
 * one FilePtr, repaints on setFile and hands drawing to the static paint, which needs no widget.
 */
#include "ui/FileHeaderView.h"

#include "ui/Colors.h"
#include "ui/FileIconView.h"
#include "ui/Metrics.h"
#include "ui/TextStyles.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The two lines must fit the 30-pixel row, so they stand close together.
constexpr int kLineSpacing = 1;

struct Lines {
    QRect icon;
    QRect name;
    QRect path;
};

// Worked example: a 16-pixel body line and a 13-pixel footnote make a block 16 + 1 + 13 = 30 high.
// In a 40-high rect it starts 5 pixels down. In a 20-high rect (20 - 30) / 2 = -5 lifts it above
// the rect's top.
Lines rowLayout(const QRect& rect) {
    const QFontMetrics body(TextStyles::font(TextStyle::Body));
    const QFontMetrics footnote(TextStyles::font(TextStyle::Footnote));
    const int iconSide = FileIconView::symbolSize(TextStyles::font(TextStyle::Body));
    const int height = body.height() + kLineSpacing + footnote.height();
    const int top = rect.y() + (rect.height() - height) / 2;
    Lines lines;
    lines.icon = QRect(rect.x(), top, iconSide, body.height());
    // right() is x + width - 1, so the name starts iconSide pixels past the icon's left edge plus
    // the spacing. The path line starts at rect.x() and also runs under the icon.
    const int nameLeft = lines.icon.right() + 1 + Metrics::kSpacing;
    lines.name = QRect(nameLeft, top, rect.right() + 1 - nameLeft, body.height());
    lines.path =
        QRect(rect.x(), top + body.height() + kLineSpacing, rect.width(), footnote.height());
    return lines;
}

} // namespace

FileHeaderView::FileHeaderView(FilePtr file, QWidget* parent) : QWidget(parent) {
    setFixedHeight(Metrics::kHeaderRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFile(std::move(file));
}

// Returns early only when the same non-null file is set again; setting null again still clears the
// accessible texts and repaints.
void FileHeaderView::setFile(FilePtr file) {
    if (file == m_file && file)
        return;
    m_file = std::move(file);
    setAccessibleName(m_file ? m_file->fileName() : QString());
    setAccessibleDescription(m_file ? m_file->displayPath() : QString());
    update();
}

void FileHeaderView::paint(QPainter& painter, const QRect& rect, const File& file,
                           const QPalette& palette, QPalette::ColorRole textRole) {
    const Lines lines = rowLayout(rect);
    const QFont body = TextStyles::font(TextStyle::Body);
    FileIconView::paint(painter, lines.icon, file, FileIconView::symbolSize(body),
                        FileIconView::selectionTint(palette, textRole));
    painter.setFont(body);
    painter.setPen(palette.color(textRole));
    painter.drawText(
        lines.name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(body).elidedText(file.fileName(), Qt::ElideMiddle, lines.name.width()));
    const QFont footnote = TextStyles::font(TextStyle::Footnote);
    painter.setFont(footnote);
    painter.setPen(Colors::secondaryText(palette, textRole));
    painter.drawText(
        lines.path, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(footnote).elidedText(file.displayPath(), Qt::ElideMiddle, lines.path.width()));
}

QRect FileHeaderView::pathRect(const QRect& rect) {
    return rowLayout(rect).path;
}

QSize FileHeaderView::sizeHint() const {
    const QFontMetrics body(TextStyles::font(TextStyle::Body));
    // Asks for the whole unelided name plus icon and spacing; the path line is not counted, so a
    // narrower width only elides.
    const int name = m_file ? body.horizontalAdvance(m_file->fileName()) : 0;
    return {FileIconView::symbolSize(TextStyles::font(TextStyle::Body)) + Metrics::kSpacing + name,
            Metrics::kHeaderRowHeight};
}

void FileHeaderView::paintEvent(QPaintEvent*) {
    if (!m_file)
        return;
    QPainter painter(this);
    paint(painter, rect(), *m_file, palette(), QPalette::WindowText);
}

bool FileHeaderView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_file) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Passing the path rect closes the tooltip once the pointer leaves it. The event is
        // consumed either way, so QWidget's own tooltip never shows while a file is set.
        if (pathRect(rect()).contains(help->pos()))
            QToolTip::showText(help->globalPos(), m_file->displayPath(), this, pathRect(rect()));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
