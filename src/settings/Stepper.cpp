/*
 * A number widget whose label shows the prefix followed by the value, with auto-repeating minus
 * and plus buttons and the Up, Down, plus and minus keys. Every user change goes through step and
 * then stepTo, which clamps, refreshes and emits valueStepped. setValue refreshes without
 * emitting. refresh keeps the label, the buttons' enabled states and the accessible value in line
 * with m_value. A factory installed once per process exposes the widget as a spin box with a value
 * interface.
 */
#include "settings/Stepper.h"

#include "ui/Symbols.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace {

// Serves as its own value interface by returning itself from interface_cast.
class StepperAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit StepperAccessible(Stepper* stepper)
        : QAccessibleWidget(stepper, QAccessible::SpinBox) {}

    Stepper* stepper() const { return static_cast<Stepper*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // The prefix without spaces or colons; for example "Size: " gives "Size".
        if (t == QAccessible::Name)
            return stepper()->title();
        if (t == QAccessible::Value)
            return QString::number(stepper()->value());
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return stepper()->value(); }
    // Goes through stepTo, so an assistive tool's value is clamped and emits valueStepped like a
    // user step.
    void setCurrentValue(const QVariant& value) override { stepper()->stepTo(value.toLongLong()); }
    QVariant maximumValue() const override { return stepper()->maximum(); }
    QVariant minimumValue() const override { return stepper()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* stepperInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("Stepper"))
        return nullptr;
    return new StepperAccessible(static_cast<Stepper*>(object));
}

} // namespace

Stepper::Stepper(const QString& prefix, qint64 minimum, qint64 maximum, QWidget* parent)
    : QWidget(parent), m_prefix(prefix), m_minimum(minimum), m_maximum(maximum),
      m_label(new QLabel(this)), m_decrement(new QToolButton(this)),
      m_increment(new QToolButton(this)) {
    // Installed once per process by initialising a function-local static.
    static const bool accessible = (QAccessible::installFactory(stepperInterface), true);
    Q_UNUSED(accessible)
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

    // The icons are tinted once, with the palette's button text colour at construction time.
    const QColor ink = palette().color(QPalette::ButtonText);
    m_decrement->setIcon(Symbols::icon(QStringLiteral("minus"), ink));
    m_increment->setIcon(Symbols::icon(QStringLiteral("plus"), ink));
    m_decrement->setToolTip(QStringLiteral("Decrement"));
    m_increment->setToolTip(QStringLiteral("Increment"));
    m_decrement->setAccessibleName(QStringLiteral("Decrement"));
    m_increment->setAccessibleName(QStringLiteral("Increment"));
    for (QToolButton* button : {m_decrement, m_increment}) {
        button->setFocusPolicy(Qt::NoFocus); // the stepper itself takes the keys
        // Holding a button repeats clicked, so one step follows another until the limit disables
        // the button.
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

// Example with range 1 to 10 and value 15 from setValue: step(+1) does nothing, and step(-1) calls
// stepTo(14), which lands on 10. The limit check also keeps m_value + 1 from running past the
// largest qint64.
void Stepper::step(int direction) {
    if ((direction > 0 && m_value >= m_maximum) || (direction < 0 && m_value <= m_minimum))
        return;
    stepTo(m_value + direction);
}

void Stepper::stepTo(qint64 value) {
    // Example: stepTo(20) with a maximum of 10 gives 10; if the value is already 10, nothing is
    // emitted.
    const qint64 next = std::clamp(value, m_minimum, m_maximum);
    if (next == m_value)
        return;
    m_value = next;
    refresh();
    emit valueStepped(m_value);
}

void Stepper::refresh() {
    m_label->setText(m_prefix + QString::number(m_value));
    // A value outside the range, such as 15 with a maximum of 10, disables the increment button.
    m_decrement->setEnabled(m_value > m_minimum);
    m_increment->setEnabled(m_value < m_maximum);
    // The value-change event is built only while an accessibility client is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_value);
        QAccessible::updateAccessibility(&event);
    }
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    // Accepts keypad-only modifiers so the keypad's plus and minus step too; every other key goes
    // to the base class.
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
    // Changes a copy of the label's font, so only the underline changes.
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
