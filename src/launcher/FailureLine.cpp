/*
 * Shows the model's failure message as plain wrapped text in a red made readable against the
 * label's palette. It re-reads the message on each failureMessageChanged and hides itself while
 * the message is empty.
 */
#include "launcher/FailureLine.h"

#include "core/FileBrowserModel.h"
#include "ui/Colors.h"
#include "ui/Metrics.h"
#include "ui/TextStyles.h"

#include <QEvent>

FailureLine::FailureLine(FileBrowserModel& model, QWidget* parent)
    : QLabel(parent), m_model(model) {
    setObjectName(QStringLiteral("failureLine"));
    setWordWrap(true);
    setFont(TextStyles::font(TextStyle::Callout));
    setContentsMargins(Metrics::kPadding, 0, Metrics::kPadding, 0);
    // Plain text, so a message holding markup characters is shown as typed.
    setTextFormat(Qt::PlainText);
    applyColor();
    connect(&m_model, &FileBrowserModel::failureMessageChanged, this, &FailureLine::sync);
    // Run once here so the line starts with whatever message the model already holds.
    sync();
}

void FailureLine::sync() {
    setText(m_model.failureMessage());
    setAccessibleName(m_model.failureMessage());
    setVisible(!m_model.failureMessage().isEmpty());
}

void FailureLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The base handler runs first; the colour is then derived again from the new palette.
    if (event->type() == QEvent::PaletteChange)
        applyColor();
}

void FailureLine::applyColor() {
    QPalette p = palette();
    // The red is adjusted against the current palette, so it changes with the theme.
    const QColor color = Colors::readableStatus(Colors::red(), p);
    if (p.color(QPalette::WindowText) == color)
        return; // setting it again would send another PaletteChange
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}
