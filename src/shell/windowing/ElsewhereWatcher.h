#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <xcb/xcb.h>

class QWidget;

// While it watches a window that the desktop showed without the keyboard (GNOME refuses
// it while its overview shows), tells when the user turns to another program: the window
// manager makes another program's window the active one (the root window's
// _NET_ACTIVE_WINDOW), or a key or a button outside the window is pressed. X11 only;
// elsewhere it never tells. The program's own windows do not count.
class ElsewhereWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ElsewhereWatcher(QObject* parent = nullptr);
    ~ElsewhereWatcher() override;

    // Starts watching on behalf of `window`, as it is shown now.
    void watch(QWidget* window);
    void stop();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

signals:
    void userTurnedElsewhere();

private:
    xcb_window_t activeWindow() const;
    void selectPresses(bool on);
    void activeWindowChanged();
    void pressed(xcb_timestamp_t time, bool button);

    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    uint8_t m_inputOpcode = 0;
    QPointer<QWidget> m_window;
    // As the window came up: what came before is not the user's answer to it.
    xcb_window_t m_activeBefore = XCB_WINDOW_NONE;
    xcb_timestamp_t m_shownAt = XCB_CURRENT_TIME;
};
