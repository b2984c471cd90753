/*
 * Sets up the list of the palette and the home screen and keeps its row widgets' colours in step
 * with the selection. A local delegate paints only the rounded selection fill and, for rows that
 * carry display text (the captions), that text. Each selection change, focus-in and focus-out
 * calls showSelection. It tells every ActionRowWidget whether it is selected and whether the list
 * is its window's focus widget, then repaints the viewport so the fill follows.
 */
#include "actions/ActionList.h"

#include "actions/ActionListAccessibility.h"
#include "actions/ActionRowWidget.h"
#include "ui/Colors.h"
#include "ui/CurrentRowFollowsFocus.h"
#include "ui/ListSelection.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

constexpr qreal kSelectionRadius = 5;

// The base class's paint is never called, so a row shows only what is drawn here plus any widget
// placed on it.
class ActionListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected) {
            QPainterPath shape;
            // The highlight is inset 2 px at each side and 1 px at top and bottom from the row's
            // rectangle.
            shape.addRoundedRect(QRectF(option.rect).adjusted(2, 1, -2, -1), kSelectionRadius,
                                 kSelectionRadius);
            painter->fillPath(shape, Colors::selectionFill(ListSelection::palette(option)));
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        // A row without display text gets the fill alone.
        if (!text.isEmpty()) {
            painter->setFont(index.data(Qt::FontRole).value<QFont>());
            // Headers are disabled items (the arrows pass over them), drawn as active text.
            QPalette palette = option.palette;
            palette.setCurrentColorGroup(QPalette::Active);
            painter->setPen(Colors::secondaryText(palette));
            // The caption sits on the row's bottom edge, inset like the rows' content.
            painter->drawText(option.rect.adjusted(ActionList::kHorizontalInset, 0,
                                                   -ActionList::kHorizontalInset, 0),
                              Qt::AlignLeft | Qt::AlignBottom, text);
        }
        painter->restore();
    }
};

} // namespace

ActionList::ActionList(QWidget* parent) : QListWidget(parent) {
    // The comma expression makes the factory install the initialiser of a function-local static,
    // so it runs once per process, when the first list is made.
    static const bool accessible = (QAccessible::installFactory(actionListInterface), true);
    Q_UNUSED(accessible)
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new ActionListDelegate(this));
    new CurrentRowFollowsFocus(this);
}

void ActionList::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
    QListWidget::selectionChanged(selected, deselected);
    showSelection();
}

void ActionList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    showSelection();
}

void ActionList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    showSelection();
}

void ActionList::showSelection() {
    // This compares with the window's focus widget rather than hasFocus(), so the list stays
    // emphasized while its window is inactive but still has the list as focus widget.
    const bool emphasized = window()->focusWidget() == this;
    // Rows without an ActionRowWidget, such as captions, fail the cast and are skipped.
    for (int i = 0; i < count(); ++i)
        if (auto* row = qobject_cast<ActionRowWidget*>(itemWidget(item(i))))
            row->setSelected(item(i)->isSelected(), emphasized);
    // The delegate's fill is only redrawn on a viewport repaint.
    viewport()->update();
}
