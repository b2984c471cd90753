#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QItemSelectionModel;

// A list's current row is what a screen reader announces as focused. The keyboard often
// stays in the search box while a list shows its selection, so a list keeps a current
// row only while it has the keyboard itself: losing it clears the current row (the
// selection stays), gaining it makes the first selected row current again.
class CurrentRowFollowsFocus : public QObject {
public:
    // Lives as the view's child.
    explicit CurrentRowFollowsFocus(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchCurrentRow();
    void clearUnlessFocused();
    void restoreFromSelection();

    QAbstractItemView* m_view;
    QPointer<QItemSelectionModel> m_watched;
};
