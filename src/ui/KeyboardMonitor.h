#pragma once

#include "platform/keys/KeyEvent.h"
#include "ui/KeyboardHandling.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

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

    // Forgets the focused handler, but only when it is the view named `id`.
    void clearFocusedHandler(const QString& id);

    // The routing of one press: the event to deliver, or nothing when it is consumed.
    std::optional<KeyEvent> handleEvent(const KeyEvent& event);

    bool isMonitoringPaused = false;
    AppLevelHandler appLevelHandler;

    // A view's key equivalents (the keyboard shortcuts of its buttons): offered every press
    // that the handlers above pass on, while `owner` is shown in the window the press is
    // for; returning true consumes the press. A focused field never sees it then, so
    // Ctrl+K reaches a button even where a line edit would delete to the end of the line.
    // Dropped when the owner goes.
    using KeyEquivalentHandler = std::function<bool(const KeyEvent&)>;
    void addKeyEquivalents(QWidget* owner, KeyEquivalentHandler handler);

    KeyboardHandling* focusedHandler() const { return m_focusedHandler; }
    void setFocusedHandler(KeyboardHandling* handler);
    // Tells the views that a window's focus widget was set in code. Qt announces such a
    // move only when it also moves the application's keyboard, which a window that is
    // hidden, inactive or just reactivated may not have.
    void focusWidgetSet() { emit focusWidgetMoved(); }

signals:
    void focusedHandlerChanged();
    void focusWidgetMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardMonitor();
    bool route(QObject* receiver, QKeyEvent* event);
    bool performKeyEquivalent(QObject* receiver, const KeyEvent& event);

    struct KeyEquivalents {
        QPointer<QWidget> owner;
        KeyEquivalentHandler handler;
    };
    std::vector<KeyEquivalents> m_keyEquivalents;

    bool m_monitoring = false;
    bool m_delivering = false;
    KeyboardHandling* m_focusedHandler = nullptr;
    // Taken at registration: a view being destroyed can no longer be asked for its id.
    QString m_focusedId;
};
