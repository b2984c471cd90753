#pragma once

#include "platform/HotkeyBackend.h"

#include <QDBusObjectPath>
#include <QHash>
#include <QVariantMap>
#include <memory>

// Global hotkeys through the desktop portal's GlobalShortcuts interface (Wayland).
// The portal owns the final say: it may ask the user to confirm or change a trigger.
class PortalHotkeyBackend : public HotkeyBackend {
    Q_OBJECT
public:
    // Null when the session bus or the portal's GlobalShortcuts interface is missing.
    static std::unique_ptr<PortalHotkeyBackend> create(const QString& appId);

    void bind(const QString& name, std::optional<Shortcut> shortcut) override;
    std::optional<HotkeyProblem> problem(const QString& name) const override;

    // The trigger text the portal expects, such as "LOGO+space" or "CTRL+SHIFT+k".
    static QString triggerText(const Shortcut& shortcut);

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void shortcutsBound(uint response, const QVariantMap& results);
    void shortcutActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                           const QVariantMap& options);

private:
    PortalHotkeyBackend();
    QString requestPath(const QString& token) const;
    // A fresh request token, its answer already routed to `answerSlot`.
    QString subscribeToNextRequest(const char* answerSlot);
    void createSession();
    void bindAll();

    QString m_session;
    bool m_creating = false;
    bool m_declined = false; // the portal refused the session
    int m_tokenCounter = 0;
    QHash<QString, Shortcut> m_shortcuts;
};
