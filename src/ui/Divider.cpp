#include "ui/Divider.h"

#include <QAccessibleWidget>
#include <QFrame>

namespace {

// Qt reads a plain frame as a border, which reaches screen readers as a window inside
// the window; a line is a separator.
QAccessibleInterface* lineInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("QFrame"))
        return nullptr;
    auto* frame = static_cast<QFrame*>(object);
    if (frame->frameShape() != QFrame::HLine && frame->frameShape() != QFrame::VLine)
        return nullptr;
    return new QAccessibleWidget(frame, QAccessible::Separator);
}

} // namespace

QFrame* makeDivider(QWidget* parent, DividerStyle style) {
    static const bool accessible = (QAccessible::installFactory(lineInterface), true);
    Q_UNUSED(accessible)
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    if (style == DividerStyle::Etched) {
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    return line;
}
