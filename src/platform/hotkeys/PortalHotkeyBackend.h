#pragma once

#include "platform/hotkeys/HotkeyBackend.h"

#include <QDBusObjectPath>
#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <memory>

// Global hotkeys through the desktop portal's GlobalShortcuts interface (Wayland).
// The portal owns the final say: it may ask the user to confirm or change a trigger,
// and a hotkey it leaves out of its answer is reported as declined.
//
// Portals differ in where they take the shortcuts. KDE's (Plasma 5.27) registers them
// only from CreateSession's "shortcuts" option, and its BindShortcuts ignores the list
// and opens System Settings instead. So the shortcuts go with the session, and a change
// makes a new session; BindShortcuts is called only when the portal's answer shows that
// it did not take the session's shortcuts.
class PortalHotkeyBackend : public HotkeyBackend {
    Q_OBJECT
public:
    // Null when the session bus or the portal's GlobalShortcuts interface is missing.
    static std::unique_ptr<PortalHotkeyBackend> create(const QString& appId);

    // Changes made in one turn of the event loop reach the portal together.
    void bind(const QString& name, std::optional<Shortcut> shortcut) override;
    std::optional<HotkeyProblem> problem(const QString& name) const override;

    // The trigger text the portal expects, such as "LOGO+space" or "CTRL+SHIFT+k".
    static QString triggerText(const Shortcut& shortcut);

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void shortcutsListed(uint response, const QVariantMap& results);
    void shortcutsBound(uint response, const QVariantMap& results);
    void shortcutActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                           const QVariantMap& options);

private:
    // Whether CreateSession's "shortcuts" option binds them; unknown until an answer shows.
    enum class SessionShortcuts { unknown, taken, ignored };

    PortalHotkeyBackend();
    void scheduleSync();
    // Brings the portal's bindings to what is wanted, one request at a time.
    void sync();
    // Calls `method` as a portal request whose answer goes to `answerSlot`.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                 const char* answerSlot);
    void requestDone();
    void createSession();
    void closeSession();
    void bindShortcuts();
    // After a new session: whether it holds the shortcuts it was given.
    void learnSessionShortcuts(uint response, const QVariantMap& results);
    // What the portal answered it binds; a wanted hotkey missing from it is declined.
    void accept(const QStringList& boundIds);
    void setDeclined(const QSet<QString>& names);

    QHash<QString, Shortcut> m_wanted;
    QHash<QString, Shortcut> m_asked; // what the current session was given
    QSet<QString> m_declined;
    QString m_session;
    QString m_pendingRequest; // the request path whose answer is awaited
    const char* m_pendingSlot = nullptr;
    SessionShortcuts m_sessionShortcuts = SessionShortcuts::unknown;
    bool m_refused = false;  // the portal refused the last session
    bool m_askAgain = false; // a change since: ask for a session again
    bool m_syncQueued = false;
    bool m_dirty = false;
    int m_tokenCounter = 0;
};
