#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <xcb/xcb.h>

class QDBusServiceWatcher;

// Tells whether a tray host is there, and when one appears: a StatusNotifier host (which
// org.kde.StatusNotifierWatcher on the session bus reports), or on X11 an XEmbed tray
// (the owner of _NET_SYSTEM_TRAY_S0, which announces itself with a MANAGER message).
// Nothing here waits on the bus: the first answer arrives through the event loop.
class TrayHostWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayHostWatcher(QObject* parent = nullptr);
    ~TrayHostWatcher() override;

    // A StatusNotifier watcher with a host is there now, or an XEmbed tray has been seen.
    bool hasHost() const { return m_statusNotifier || m_xembed; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // At every appearance of either kind, also of one that went away and came back.
    void hostAppeared();
    // Once the first answers are in and neither kind is there, and again whenever the
    // last host goes; not repeated until one has appeared in between.
    void hostMissing();

private slots:
    void statusNotifierHostRegistered();

private:
    void watchSessionBus();
    void askForStatusNotifierHost();
    void statusNotifierHostPresent();
    void watchX11();
    void xembedAppeared();
    void statusNotifierAnswered();
    void reportIfMissing();

    QDBusServiceWatcher* m_busWatcher = nullptr;
    xcb_atom_t m_managerAtom = XCB_ATOM_NONE;
    xcb_atom_t m_trayAtom = XCB_ATOM_NONE;
    bool m_statusNotifier = false;
    bool m_xembed = false;
    bool m_statusNotifierAnswered = false; // the bus has said whether a host is there
    bool m_missingReported = false;
};
