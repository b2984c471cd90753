/*
 * Binds global hotkeys through the desktop portal's GlobalShortcuts D-Bus interface. create checks
 * that the interface answers, registers the app id when not sandboxed, and subscribes to
 * Activated. Each bind updates the shortcut table, then either starts a session or rebinds the
 * whole table. CreateSession and BindShortcuts answer asynchronously through Request objects whose
 * Response signal is subscribed before the call. sessionCreated stores the session handle or
 * records a refusal, which problem reports as Declined for every bound name until a later session
 * succeeds.
 */
#include "platform/PortalHotkeyBackend.h"

#include "platform/KeyEvent.h"
#include "platform/KeysymNames.h"
#include "platform/Log.h"
#include "platform/X11HotkeyBackend.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Marshalled as a structure of a string and a variant map, one entry of the shortcut list
// BindShortcuts takes.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// Declared so that QVariant and the D-Bus type registration in create can carry the struct.
Q_DECLARE_METATYPE(PortalShortcut)

QString PortalHotkeyBackend::triggerText(const Shortcut& shortcut) {
    // Without a keysym the text is empty, and bindAll then sends no preferred_trigger, leaving the
    // choice to the portal.
    const auto keysym = X11HotkeyBackend::keysymForKeyCode(shortcut.keyCode);
    if (!keysym)
        return {};
    QStringList parts;
    // The modifiers are written in the fixed order CTRL, ALT, SHIFT, LOGO; the Command flag maps
    // to CTRL and the Control flag maps to LOGO, so Command+Shift on k gives CTRL+SHIFT+k.
    if (shortcut.modifierFlags & KeyEvent::Command)
        parts << QStringLiteral("CTRL");
    if (shortcut.modifierFlags & KeyEvent::Option)
        parts << QStringLiteral("ALT");
    if (shortcut.modifierFlags & KeyEvent::Shift)
        parts << QStringLiteral("SHIFT");
    if (shortcut.modifierFlags & KeyEvent::Control)
        parts << QStringLiteral("LOGO");
    parts << keysymName(*keysym);
    return parts.join(QLatin1Char('+'));
}

std::unique_ptr<PortalHotkeyBackend> PortalHotkeyBackend::create(const QString& appId) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    // Reading the interface's version property, with a 5-second timeout, probes for the portal; an
    // error reply or a timeout yields null.
    if (bus.call(get, QDBus::Block, 5000).type() != QDBusMessage::ReplyMessage)
        return nullptr;

    // Outside a sandbox the portal learns who we are only from this registration.
    if (!QFile::exists(QStringLiteral("/.flatpak-info"))) {
        QDBusMessage reg = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
            QStringLiteral("Register"));
        reg << appId << QVariantMap{};
        // The reply is not checked, so creation goes on whether or not the registration succeeded.
        bus.call(reg, QDBus::Block, 5000);
    }
    // These registrations must come before bindAll marshals a list of PortalShortcut.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    std::unique_ptr<PortalHotkeyBackend> backend(new PortalHotkeyBackend());
    // Activated arrives for every session on the interface; shortcutActivated filters by session
    // and id.
    bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), backend.get(),
                SLOT(shortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    return backend;
}

PortalHotkeyBackend::PortalHotkeyBackend() = default;

QString PortalHotkeyBackend::requestPath(const QString& token) const {
    // The unique bus name loses its leading colon and has its dots replaced, so :1.42 becomes 1_42
    // in the request path.
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

void PortalHotkeyBackend::bind(const QString& name, std::optional<Shortcut> shortcut) {
    if (shortcut)
        m_shortcuts.insert(name, *shortcut);
    else
        m_shortcuts.remove(name);
    // While the session is declined, adding or removing a name changes what problem reports for
    // it.
    if (m_declined)
        emit problemChanged(name);
    // While a CreateSession is pending, createSession returns at once, and sessionCreated later
    // sends the whole table, this change included.
    if (m_session.isEmpty())
        createSession();
    else
        bindAll();
}

std::optional<HotkeyProblem> PortalHotkeyBackend::problem(const QString& name) const {
    // Only names with a shortcut get a problem, and only while the portal has refused the session.
    if (!m_declined || !m_shortcuts.contains(name))
        return std::nullopt;
    return HotkeyProblem{HotkeyProblem::Kind::Declined, {}, {}};
}

QString PortalHotkeyBackend::subscribeToNextRequest(const char* answerSlot) {
    // The counter makes each handle token unique within the process: brindlequay1, brindlequay2,
    // and so on.
    const QString token = QStringLiteral("brindlequay%1").arg(++m_tokenCounter);
    // Subscribe before calling, or a fast portal answers into the void.
    QDBusConnection::sessionBus().connect(kService, requestPath(token), kRequestInterface,
                                          QStringLiteral("Response"), this, answerSlot);
    return token;
}

void PortalHotkeyBackend::createSession() {
    if (m_creating)
        return;
    m_creating = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = subscribeToNextRequest(SLOT(sessionCreated(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), QStringLiteral("brindlequay")}};
    bus.asyncCall(call);
}

void PortalHotkeyBackend::sessionCreated(uint response, const QVariantMap& results) {
    m_creating = false;
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // The handle is accepted either as an object path or as a plain string.
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                     : handle.toString();
    // Any nonzero response, or a reply without a handle, counts as a refusal.
    const bool declined = response != 0 || m_session.isEmpty();
    if (declined)
        m_session.clear();
    if (declined != m_declined) {
        // A later bind asks again: the user may confirm the portal's dialog next time.
        m_declined = declined;
        // The keys are copied first, so a receiver that binds again cannot disturb the iteration.
        const QStringList names = m_shortcuts.keys();
        for (const QString& name : names)
            emit problemChanged(name);
    }
    if (!declined)
        bindAll();
}

void PortalHotkeyBackend::bindAll() {
    QList<PortalShortcut> shortcuts;
    // The whole table goes out on every call, each shortcut described by its name.
    for (auto it = m_shortcuts.constBegin(); it != m_shortcuts.constEnd(); ++it) {
        QVariantMap properties{{QStringLiteral("description"), it.key()}};
        const QString trigger = triggerText(it.value());
        if (!trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        shortcuts.append(PortalShortcut{it.key(), properties});
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = subscribeToNextRequest(SLOT(shortcutsBound(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("BindShortcuts"));
    // The arguments are the session, the shortcut list, an empty parent-window string and the
    // options carrying the handle token.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    bus.asyncCall(call);
}

void PortalHotkeyBackend::shortcutsBound(uint response, const QVariantMap&) {
    // Response 1 means the user cancelled the portal's dialog; other nonzero responses print
    // nothing.
    if (response == 1)
        printLine(QStringLiteral(
            "The global hotkeys were not confirmed; re-launching brindlequay still shows "
            "the panel."));
}

void PortalHotkeyBackend::shortcutActivated(const QDBusObjectPath& session, const QString& id,
                                            qulonglong, const QVariantMap&) {
    // Activations from other sessions, or for ids no longer bound, are ignored.
    if (session.path() == m_session && m_shortcuts.contains(id))
        emit activated(id);
}
