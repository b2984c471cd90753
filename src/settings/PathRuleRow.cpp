/*
 * The delegate reads a path and an included flag from two custom roles. initStyleOption turns them
 * into the shown path and the status icon; paint adds its own hover fill and padding before
 * handing off to the base delegate; sizeHint grows the row to fit the symbol and padding;
 * helpEvent rebuilds the same option and inset to find where the symbol is drawn and shows the
 * status tooltip only over it.
 */
#include "settings/PathRuleRow.h"

#include "core/PathHelpers.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

QString PathRuleRow::displayPath(const QString& path) {
    const QString& home = homeDirectoryPath();
    // An empty home path or a path outside it is shown unchanged.
    if (home.isEmpty() || !path.startsWith(home))
        return path;
    // With home "/home/alice", "/home/alice/docs" shows "~/docs" and "/home/alice" shows "~".
    // Reading the character at home.size() is in range here, because a longer path that starts
    // with home has one there.
    if (path.size() == home.size() || path.at(home.size()) == u'/')
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

QString PathRuleRow::statusHelp(bool isIncluded) {
    return isIncluded ? QStringLiteral("Included") : QStringLiteral("Excluded");
}

void PathRuleRow::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const bool included = index.data(IsIncludedRole).toBool();
    option->text = displayPath(index.data(PathRole).toString());
    // Middle eliding keeps both the start and the file name at the end of a long path.
    option->textElideMode = Qt::ElideMiddle;
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(kSymbolSize, kSymbolSize);
    option->icon = Symbols::icon(included ? QStringLiteral("checkmark.circle.fill")
                                          : QStringLiteral("xmark.circle.fill"),
                                 included ? Colors::green() : Colors::red());
}

void PathRuleRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = Colors::gray();
        hover.setAlphaF(0.1f);
        painter->fillRect(option.rect, hover);
    }
    QStyleOptionViewItem inner = option;
    // The padding is taken from the content only; the hover fill covers the full row.
    inner.rect.adjust(0, kVerticalPadding, 0, -kVerticalPadding);
    // The hover background above is the row's own; the style's would double it.
    inner.state &= ~QStyle::State_MouseOver;
    QStyledItemDelegate::paint(painter, inner, index);
}

QSize PathRuleRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least the symbol plus 4, then padding above and below: a base height of 18 gives 20 + 8 =
    // 28.
    size.setHeight(std::max(size.height(), kSymbolSize + 4) + 2 * kVerticalPadding);
    return size;
}

bool PathRuleRow::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem styled = option;
    initStyleOption(&styled, index);
    // Same inset as paint, so the rectangle found matches the symbol where it is drawn.
    styled.rect.adjust(0, kVerticalPadding, 0, -kVerticalPadding);
    QStyle* style = view->style() ? view->style() : QApplication::style();
    const QRect symbol = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &styled, view);
    if (symbol.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), statusHelp(index.data(IsIncludedRole).toBool()),
                           view);
        return true;
    }
    QToolTip::hideText();
    // Elsewhere on the row any tooltip is hidden and the event is ignored, yet it counts as
    // handled, so no other tooltip appears.
    event->ignore();
    return true;
}
