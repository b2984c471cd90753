#include "actions/ActionList.h"

#include "actions/ActionRowWidget.h"
#include "ui/Colors.h"
#include "ui/CurrentRowFollowsFocus.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

constexpr qreal kSelectionRadius = 5;

class ActionListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(option.rect).adjusted(2, 1, -2, -1), kSelectionRadius,
                                 kSelectionRadius);
            painter->fillPath(shape, Colors::selectionFill(option.palette));
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            painter->setFont(index.data(Qt::FontRole).value<QFont>());
            // Headers are disabled items (the arrows pass over them), drawn as active text.
            QPalette palette = option.palette;
            palette.setCurrentColorGroup(QPalette::Active);
            painter->setPen(Colors::secondaryText(palette));
            painter->drawText(option.rect.adjusted(ActionList::kHorizontalInset, 0,
                                                   -ActionList::kHorizontalInset, 0),
                              Qt::AlignLeft | Qt::AlignBottom, text);
        }
        painter->restore();
    }
};

} // namespace

ActionList::ActionList(QWidget* parent) : QListWidget(parent) {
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
    for (int i = 0; i < count(); ++i)
        if (auto* row = qobject_cast<ActionRowWidget*>(itemWidget(item(i))))
            row->setSelected(item(i)->isSelected());
}
