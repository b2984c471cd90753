#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <xcb/xcb.h>

// Tells when the window manager makes another program's window the active one, as the
// root window's _NET_ACTIVE_WINDOW says (X11 only; elsewhere it never tells). A window of
// this program, or none (the desktop's own overview), does not count.
class ActiveWindowWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ActiveWindowWatcher(QObject* parent = nullptr);
    ~ActiveWindowWatcher() override;

    // The active window now, as the window manager last said; XCB_WINDOW_NONE when none.
    xcb_window_t activeWindow() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

signals:
    void otherProgramActivated(quint32 window);

private:
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
};
