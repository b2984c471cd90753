#include "settings/Stepper.h"

#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

Stepper::Stepper(const QString& prefix, qint64 minimum, qint64 maximum, QWidget* parent)
    : QWidget(parent), m_prefix(prefix), m_minimum(minimum), m_maximum(maximum),
      m_label(new QLabel(this)), m_decrement(new QToolButton(this)),
      m_increment(new QToolButton(this)) {
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_decrement);
    buttons->addWidget(m_increment);
    layout->addLayout(buttons);
    layout->addStretch(1);

    const QColor ink = palette().color(QPalette::ButtonText);
    m_decrement->setIcon(Symbols::icon(QStringLiteral("minus"), ink));
    m_increment->setIcon(Symbols::icon(QStringLiteral("plus"), ink));
    m_decrement->setToolTip(QStringLiteral("Decrement"));
    m_increment->setToolTip(QStringLiteral("Increment"));
    m_decrement->setAccessibleName(QStringLiteral("Decrement"));
    m_increment->setAccessibleName(QStringLiteral("Increment"));
    for (QToolButton* button : {m_decrement, m_increment}) {
        button->setFocusPolicy(Qt::NoFocus); // the stepper itself takes the keys
        button->setAutoRepeat(true);
        button->setFixedSize(24, 20);
    }
    connect(m_decrement, &QToolButton::clicked, this, &Stepper::stepDown);
    connect(m_increment, &QToolButton::clicked, this, &Stepper::stepUp);
    refresh();
}

void Stepper::setValue(qint64 value) {
    m_value = value;
    refresh();
}

QString Stepper::labelText() const {
    return m_label->text();
}

void Stepper::step(int direction) {
    if ((direction > 0 && m_value >= m_maximum) || (direction < 0 && m_value <= m_minimum))
        return;
    const qint64 next = std::clamp(m_value + direction, m_minimum, m_maximum);
    m_value = next;
    refresh();
    emit valueStepped(m_value);
}

void Stepper::refresh() {
    m_label->setText(m_prefix + QString::number(m_value));
    m_decrement->setEnabled(m_value > m_minimum);
    m_increment->setEnabled(m_value < m_maximum);
    setAccessibleName(m_label->text());
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Plus) {
            stepUp();
            return;
        }
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Minus) {
            stepDown();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// The focused stepper shows it the way a focused field does: its label underlined.
void Stepper::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    QFont font = m_label->font();
    font.setUnderline(true);
    m_label->setFont(font);
}

void Stepper::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    QFont font = m_label->font();
    font.setUnderline(false);
    m_label->setFont(font);
}
