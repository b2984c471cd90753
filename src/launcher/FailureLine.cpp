#include "launcher/FailureLine.h"

#include "platform/Workspace.h"
#include "ui/Colors.h"
#include "ui/Metrics.h"
#include "ui/TextStyles.h"

#include <QEvent>

FailureLine::FailureLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("failureLine"));
    TextStyles::apply(this, TextStyle::Callout);
    setContentsMargins(Metrics::kPadding, 0, Metrics::kPadding, 0);
    setTextFormat(Qt::PlainText);
    applyColour();
    hide();
    connect(&Workspace::failures(), &Workspace::Failures::openFailed, this,
            &FailureLine::showFailure);
}

void FailureLine::showFailure(const QString& message) {
    setText(message);
    setAccessibleName(message);
    show();
}

void FailureLine::clear() {
    QLabel::clear();
    hide();
}

void FailureLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}

void FailureLine::applyColour() {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Colors::readableStatus(Colors::red(), colours));
    // Setting the palette sends a change of its own; only a new colour is worth one.
    if (colours.color(QPalette::WindowText) != palette().color(QPalette::WindowText))
        setPalette(colours);
}
