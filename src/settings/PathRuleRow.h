#pragma once

#include <QStyledItemDelegate>

// Draws one path rule of the editor's list: a checkbox with the rule's flag, the
// status symbol (a green check for included, a red cross for excluded; hovering it
// tells which), the path with the home folder shown as "~", padding 4 above and below,
// and a faint grey background while the pointer is over the row. The checkbox changes
// nothing itself: its click goes to the list's model as a request.
class PathRuleRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kVerticalPadding = 4;
    static constexpr int kCheckboxWidth = 20;
    static constexpr int kSymbolSize = 16;

    enum Role { PathRole = Qt::UserRole + 1, IsIncludedRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The path as shown: the home folder at its start becomes "~", but only when the
    // home path is followed by "/" or ends the text ("/home/al" never shows
    // "/home/alice" as "~ice").
    static QString displayPath(const QString& path);
    static QString statusHelp(bool isIncluded);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
