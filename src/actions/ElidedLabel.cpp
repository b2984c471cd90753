/*
 * Keeps the whole text and shows a copy elided in the middle to fit the current width, recomputed
 * on each text change and each resize. The label asks layouts for the full text's width but
 * accepts any width down to zero.
 */
#include "actions/ElidedLabel.h"

#include <QFontMetrics>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    m_fullText = text;
    setAccessibleName(text);
    elide();
}

QSize ElidedLabel::sizeHint() const {
    // Width of the full text, not of the elided copy, so a layout with room enough shows it whole.
    return {fontMetrics().horizontalAdvance(m_fullText), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    // Uses the label's own width; before the first resize that may be a default that is too small.
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, width()));
}
