#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

// The controls Tab reaches in `window`, in the order it reaches them, and whether that
// order is the order a reader's eye takes: line by line from the top, and along a line
// from the leading edge. Tab goes round in a circle, so the order is read from the
// control the eye meets first.
namespace TabOrder {

inline QRect placeIn(QWidget* window, QWidget* widget) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

inline QList<QWidget*> chain(QWidget* window) {
    QList<QWidget*> reached;
    QWidget* widget = window;
    do {
        widget = widget->nextInFocusChain();
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
            widget->isEnabled() && widget->isVisibleTo(window))
            reached << widget;
    } while (widget != window);
    qsizetype first = 0;
    for (qsizetype i = 1; i < reached.size(); ++i) {
        const QRect place = placeIn(window, reached[i]);
        const QRect best = placeIn(window, reached[first]);
        if (std::pair(place.top(), place.left()) < std::pair(best.top(), best.left()))
            first = i;
    }
    return reached.mid(first) + reached.mid(0, first);
}

// Empty when Tab follows reading order; otherwise the first pair it takes the wrong way.
inline QString readingOrderFault(QWidget* window) {
    const QList<QWidget*> reached = chain(window);
    for (qsizetype i = 1; i < reached.size(); ++i) {
        const QRect before = placeIn(window, reached[i - 1]);
        const QRect after = placeIn(window, reached[i]);
        const bool sameLine = after.top() < before.bottom() && before.top() < after.bottom();
        const bool inOrder =
            sameLine ? after.left() >= before.right() : after.top() >= before.bottom();
        if (!inOrder)
            return QStringLiteral("%1 %2 before %3 %4")
                .arg(QString::fromLatin1(reached[i - 1]->metaObject()->className()),
                     reached[i - 1]->accessibleName(),
                     QString::fromLatin1(reached[i]->metaObject()->className()),
                     reached[i]->accessibleName());
    }
    return {};
}

} // namespace TabOrder
