/*
 * Keeps a view's current index in step with its keyboard focus. An event filter handles focus in
 * and out, and a connection to the selection model's currentChanged catches rows made current
 * while the view is unfocused. Every change goes through setCurrentIndex with NoUpdate, so the
 * selection itself is never altered.
 */
#include "ui/CurrentRowFollowsFocus.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>

CurrentRowFollowsFocus::CurrentRowFollowsFocus(QAbstractItemView* view)
    : QObject(view), m_view(view) {
    view->installEventFilter(this);
    // The view may have no selection model yet; each later handler calls watchCurrentRow again to
    // pick one up.
    watchCurrentRow();
}

bool CurrentRowFollowsFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::FocusIn)
            restoreFromSelection();
        else if (event->type() == QEvent::FocusOut)
            clearUnlessFocused();
    }
    // Never consumes the event; the view still handles its own focus change.
    return QObject::eventFilter(watched, event);
}

// A view makes a new selection model with each new model: follow whichever it has now.
void CurrentRowFollowsFocus::watchCurrentRow() {
    QItemSelectionModel* selection = m_view->selectionModel();
    // m_watched is a QPointer, so a deleted model reads as null and a new model at the same
    // address is still connected.
    if (!selection || selection == m_watched)
        return;
    m_watched = selection;
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Later, once whoever set it has read it back.
                if (current.isValid() && !m_view->hasFocus())
                    QMetaObject::invokeMethod(
                        this, [this] { clearUnlessFocused(); }, Qt::QueuedConnection);
            });
}

void CurrentRowFollowsFocus::clearUnlessFocused() {
    watchCurrentRow();
    QItemSelectionModel* selection = m_view->selectionModel();
    if (selection && !m_view->hasFocus() && selection->currentIndex().isValid())
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CurrentRowFollowsFocus::restoreFromSelection() {
    watchCurrentRow();
    QItemSelectionModel* selection = m_view->selectionModel();
    if (!selection || selection->currentIndex().isValid())
        return;
    const QModelIndexList selected = selection->selectedIndexes();
    // The first entry of selectedIndexes becomes current; with nothing selected, the current index
    // stays empty.
    if (!selected.isEmpty())
        selection->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
}
