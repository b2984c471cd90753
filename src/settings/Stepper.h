#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

// A number with a label and a pair of step buttons: the label is `prefix` followed by
// the value. Steps stay within [minimum, maximum]; a value outside the range is shown as
// it is (never clamped on its own), and the first step from there lands in the range.
// Up and Down step too while the stepper has the keyboard. A screen reader finds a spin
// button named by the label's words, with the value, range and step; a value it sets
// counts as a step the user made.
class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(const QString& prefix, qint64 minimum, qint64 maximum, QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    // Shows `value` without announcing it.
    void setValue(qint64 value);
    QString labelText() const;

    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }
    // The label's words before the value.
    QString title() const { return m_prefix.trimmed().remove(QLatin1Char(':')); }
    // Moves to `value` clamped into the range, announced as a step when it changed.
    void stepTo(qint64 value);

    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    QToolButton* incrementButton() const { return m_increment; }
    QToolButton* decrementButton() const { return m_decrement; }

signals:
    // A step the user made.
    void valueStepped(qint64 value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void step(int direction);
    void refresh();

    QString m_prefix;
    qint64 m_minimum;
    qint64 m_maximum;
    qint64 m_value = 0;
    QLabel* m_label;
    QToolButton* m_decrement;
    QToolButton* m_increment;
};
