/*
 * Draws a one-row header with a file's icon and its middle-elided name. The static paint takes the
 * painter, rect, palette and text role as arguments, so other code can draw the same row into any
 * rect. paintEvent uses it with WindowText.
 */
#include "ui/FileHeaderSimpleView.h"

#include "ui/FileIconView.h"
#include "ui/Metrics.h"
#include "ui/TextStyles.h"

#include <QPainter>

FileHeaderSimpleView::FileHeaderSimpleView(FilePtr file, QWidget* parent) : QWidget(parent) {
    setFixedHeight(Metrics::kHeaderRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFile(std::move(file));
}

void FileHeaderSimpleView::setFile(FilePtr file) {
    // Returns early only for the same non-null file; setting null again still clears the
    // accessible name and repaints.
    if (file == m_file && file)
        return;
    m_file = std::move(file);
    setAccessibleName(m_file ? m_file->fileName() : QString());
    update();
}

void FileHeaderSimpleView::paint(QPainter& painter, const QRect& rect, const File& file,
                                 const QPalette& palette, QPalette::ColorRole textRole) {
    const QFont body = TextStyles::font(TextStyle::Body);
    const int iconSide = FileIconView::symbolSize(body);
    // The icon gets a column iconSide wide and the rect's full height.
    FileIconView::paint(painter, QRect(rect.x(), rect.y(), iconSide, rect.height()), file, iconSide,
                        FileIconView::selectionTint(palette, textRole));
    const int left = rect.x() + iconSide + Metrics::kSpacing;
    // QRect::right is x + width − 1, hence the +1. Example: x 0, width 200, icon 16, spacing 8
    // gives left 24 and a name width of 176.
    const QRect name(left, rect.y(), rect.right() + 1 - left, rect.height());
    painter.setFont(body);
    painter.setPen(palette.color(textRole));
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(body).elidedText(file.fileName(), Qt::ElideMiddle, name.width()));
}

QSize FileHeaderSimpleView::sizeHint() const {
    const QFont body = TextStyles::font(TextStyle::Body);
    const int name = m_file ? QFontMetrics(body).horizontalAdvance(m_file->fileName()) : 0;
    // The width asks for the name in full; eliding only happens when the row gets less.
    return {FileIconView::symbolSize(body) + Metrics::kSpacing + name, Metrics::kHeaderRowHeight};
}

void FileHeaderSimpleView::paintEvent(QPaintEvent*) {
    // Without a file, nothing is drawn and the background shows through.
    if (!m_file)
        return;
    QPainter painter(this);
    paint(painter, rect(), *m_file, palette(), QPalette::WindowText);
}
