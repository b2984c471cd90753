#include "ui/SingleFocusAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

class Container : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // A plain widget shown as a top-level window (the panel, Settings, the preview) is
    // a window to a screen reader, not a nameless filler.
    QAccessible::Role role() const override {
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The proxy is what takes the keyboard, and what a screen reader should stop at.
        if (widget()->focusProxy()) {
            state.focused = false;
            state.focusable = false;
        }
        return state;
    }
};

// Asked for each class of an object from the most derived up; "QWidget" is reached only
// by widgets no more specific interface claimed: the plain containers.
QAccessibleInterface* containerInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    return new Container(static_cast<QWidget*>(object));
}

} // namespace

void installSingleFocusAccessibility() {
    QAccessible::installFactory(containerInterface);
}
