#include "ui/Divider.h"

#include <QFrame>

QFrame* makeDivider(QWidget* parent, DividerStyle style) {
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
