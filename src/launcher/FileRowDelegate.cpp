/*
 * Paints each file row of a list view and answers tooltip requests for it, looking up each row's
 * file in the model given at construction. A selected row first gets a rounded fill. The header is
 * then drawn in an inset rect, either with its path line or as the name alone, depending on
 * m_showsPaths. helpEvent uses the same inset rect to find the path, so painting and tooltips
 * agree on where the path lies.
 */
#include "launcher/FileRowDelegate.h"

#include "launcher/FileListModel.h"
#include "ui/Colors.h"
#include "ui/FileHeaderSimpleView.h"
#include "ui/FileHeaderView.h"
#include "ui/ListSelection.h"
#include "ui/Metrics.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
constexpr qreal kSelectionRadius = 5;
}

FileRowDelegate::FileRowDelegate(const FileListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QRect FileRowDelegate::headerRect(const QRect& row) const {
    // Each side loses 8 pixels and the top and bottom lose 3 each, so a 300×50 row gives a 284×44
    // header.
    return row.adjusted(kHorizontalInset, kVerticalInset, -kHorizontalInset, -kVerticalInset);
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const FilePtr file = m_model.fileAt(index.row());
    if (!file)
        return;
    // save and restore keep the antialiasing hint from carrying over into the view's later
    // painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette palette = ListSelection::palette(option);
    if (selected) {
        QPainterPath shape;
        // The fill is inset by 2 pixels at each side and 1 at the top and bottom, so its rounded
        // shape stays clear of the row edges.
        shape.addRoundedRect(QRectF(option.rect).adjusted(2, 1, -2, -1), kSelectionRadius,
                             kSelectionRadius);
        painter->fillPath(shape, Colors::selectionFill(palette));
    }
    const QPalette::ColorRole text = selected ? QPalette::HighlightedText : QPalette::WindowText;
    if (m_showsPaths)
        FileHeaderView::paint(*painter, headerRect(option.rect), *file, palette, text);
    else
        FileHeaderSimpleView::paint(*painter, headerRect(option.rect), *file, palette, text);
    painter->restore();
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Width 0 leaves the width to the view. The height is the header row plus 3 pixels above and
    // below, with or without paths.
    return {0, Metrics::kHeaderRowHeight + 2 * kVerticalInset};
}

bool FileRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    const FilePtr file = m_model.fileAt(index.row());
    // Only tooltips over rows that have a file and show paths are handled here; other help events
    // go to the base class.
    if (event->type() != QEvent::ToolTip || !file || !m_showsPaths)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect path = FileHeaderView::pathRect(headerRect(option.rect));
    // Over the path, the full display path is shown and tied to the path rect; anywhere else on
    // the row, any tooltip is hidden. Either way the event counts as handled.
    if (path.contains(event->pos()))
        QToolTip::showText(event->globalPos(), file->displayPath(), view, path);
    else
        QToolTip::hideText();
    return true;
}
