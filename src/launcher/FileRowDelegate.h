#pragma once

#include <QStyledItemDelegate>

class FileListModel;

// Draws a row of a file list as a file header: icon and name above the display path
// (two lines), or icon and name alone (one line).
class FileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kVerticalInset = 3;
    static constexpr int kHorizontalInset = 8;

    FileRowDelegate(const FileListModel& model, QObject* parent);

    bool showsPaths() const { return m_showsPaths; }
    void setShowsPaths(bool showsPaths) { m_showsPaths = showsPaths; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QRect headerRect(const QRect& row) const;

    const FileListModel& m_model;
    bool m_showsPaths = true;
};
