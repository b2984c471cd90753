#pragma once

#include "ui/FocusArea.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Ties a field or list to one value of the launcher's focus state: the widget takes
// keyboard focus when the state names its area (at once, or when it is next shown), and
// the state follows when the user gives the widget focus by other means.
class FocusBinding : public QObject {
    Q_OBJECT
public:
    FocusBinding(QWidget* widget, FocusState& state, FocusArea area);

    // Gives the widget focus now when the state names its area.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    FocusState& m_state;
    FocusArea m_area;
};
