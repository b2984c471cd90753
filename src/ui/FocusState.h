#pragma once

#include "ui/FocusArea.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Which focus area of the launcher has the keyboard; every screen follows it. Screens
// register the widget that takes the keyboard for an area; setting the area gives the
// keyboard to the registered widget that is shown, and the user moving the keyboard
// (a click, a focus move of a widget) sets the area in turn. Focus is read from the
// launcher window's own focus widget, which outlives the window's deactivation.
class FocusState : public QObject {
    Q_OBJECT
public:
    // `root` is the launcher's root view; only its window's focus counts.
    explicit FocusState(QWidget* root);

    OptionalFocusArea focusedArea() const { return m_area; }
    // Moves the keyboard to the area's shown widget (none leaves the keyboard where it is).
    void setFocusedArea(OptionalFocusArea area);
    // Gives the keyboard again to the current area's shown widget, after screens switched.
    void reapply();

    // `widget` takes the keyboard for `area` while it is shown; the first shown one wins.
    void registerArea(QWidget* widget, FocusArea area);
    // The area that holds `widget`, if any registered widget holds it.
    OptionalFocusArea areaOf(const QWidget* widget) const;

signals:
    void focusedAreaChanged(OptionalFocusArea area);

private:
    void store(OptionalFocusArea area);
    void followFocusWidget();
    QWidget* shownWidget(FocusArea area) const;

    struct Entry {
        QPointer<QWidget> widget;
        FocusArea area;
    };
    QWidget* m_root;
    QList<Entry> m_entries;
    OptionalFocusArea m_area;
    bool m_applying = false;
};
