#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class KeyboardHandling;
class KeyboardMonitor;
class QWidget;

// Registers a view as the keyboard monitor's focused handler while keyboard focus is
// inside it, and withdraws it when focus leaves or the view is hidden or destroyed.
// Made as a child of the view: `new KeyboardHandlingViewModifier(this, this)`.
class KeyboardHandlingViewModifier : public QObject {
    Q_OBJECT
public:
    KeyboardHandlingViewModifier(QWidget* view, KeyboardHandling* handler);
    ~KeyboardHandlingViewModifier() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(bool focused);
    void disappeared();
    void updateFocus();

    KeyboardMonitor& m_keyboardMonitor;
    QPointer<QWidget> m_view;
    KeyboardHandling* m_handler;
    QString m_id; // kept, so the view can be withdrawn while it is being destroyed
    bool m_isFocused = false;
};
