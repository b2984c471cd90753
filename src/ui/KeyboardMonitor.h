#pragma once

#include "platform/KeyEvent.h"
#include "ui/KeyboardHandling.h"

#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;

// The one application-wide key-down monitor. Each key press is offered first to the
// focused launcher view's handler, then to the launcher's application-level handler.
// It watches presses as the window system delivers them to a window (or as they are
// sent straight to a widget), before any widget sees them; key releases and lone
// modifier keys are never seen.
class KeyboardMonitor : public QObject {
    Q_OBJECT
public:
    using AppLevelHandler = std::function<std::optional<KeyEvent>(const KeyEvent&)>;

    static KeyboardMonitor& shared();
    ~KeyboardMonitor() override;

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }

    // Forgets the focused handler, but only when it is the view named `id`.
    void clearFocusedHandler(const QString& id);

    // The routing of one press: the event to deliver, or nothing when it is consumed.
    std::optional<KeyEvent> handleEvent(const KeyEvent& event);

    bool isMonitoringPaused = false;
    AppLevelHandler appLevelHandler;

    KeyboardHandling* focusedHandler() const { return m_focusedHandler; }
    void setFocusedHandler(KeyboardHandling* handler);

signals:
    void focusedHandlerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardMonitor();
    bool route(QObject* receiver, QKeyEvent* event);

    bool m_monitoring = false;
    bool m_delivering = false;
    KeyboardHandling* m_focusedHandler = nullptr;
    // Taken at registration: a view being destroyed can no longer be asked for its id.
    QString m_focusedId;
};
