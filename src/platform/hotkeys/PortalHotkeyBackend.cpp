/*
 * Keeps the portal's GlobalShortcuts session in step with the hotkeys wanted here. bind records
 * the wish and queues one sync per event-loop turn. sync sends at most one portal request at a
 * time: either a new session that carries the shortcuts, or BindShortcuts on an open session whose
 * portal ignored them. Each answer arrives as a Response signal on a request path built from the
 * bus name and a counter token. Its handler calls requestDone first, then learns which ids are
 * bound and marks the rest declined. A change made during a request sets m_dirty and is synced
 * once the answer is accepted.
 */
#include "platform/hotkeys/PortalHotkeyBackend.h"

#include "platform/Log.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/keys/KeysymNames.h"
#include "platform/keys/Modifiers.h"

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

// The portal's per-shortcut structure, an id and its properties. The streaming operators below let
// QtDBus marshal lists of it.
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

Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// Each id gets its title as description. It gets a preferred_trigger only when triggerText could
// name the key, so a key without a keysym is still offered, just without a suggested combination.
QVariant portalShortcuts(const QHash<QString, Shortcut>& shortcuts) {
    QList<PortalShortcut> list;
    for (auto it = shortcuts.constBegin(); it != shortcuts.constEnd(); ++it) {
        QVariantMap properties{{QStringLiteral("description"), HotkeyNames::title(it.key())}};
        const QString trigger = PortalHotkeyBackend::triggerText(it.value());
        if (!trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        list.append(PortalShortcut{it.key(), properties});
    }
    return QVariant::fromValue(list);
}

// The ids of an answer's "shortcuts" (all in `listed`) that have a trigger, or none when
// the answer has no such list. A listed shortcut without a trigger is not bound: KDE
// lists so a combination that the desktop keeps for itself.
std::optional<QStringList> answeredShortcuts(const QVariantMap& results, QStringList* listed) {
    const auto found = results.constFind(QStringLiteral("shortcuts"));
    if (found == results.constEnd())
        return std::nullopt;
    QStringList bound;
    // This cast relies on create having registered the PortalShortcut metatypes before the backend
    // could send any request.
    const auto shortcuts = qdbus_cast<QList<PortalShortcut>>(found->value<QDBusArgument>());
    for (const PortalShortcut& shortcut : shortcuts) {
        listed->append(shortcut.id);
        const auto trigger = shortcut.properties.constFind(QStringLiteral("trigger_description"));
        // Only an empty trigger_description marks a shortcut unbound; one with no description at
        // all counts as bound. Example: the answer lists a and b, and b has "" as its description,
        // so listed = [a, b] and bound = [a].
        if (trigger == shortcut.properties.constEnd() || !trigger->toString().isEmpty())
            bound.append(shortcut.id);
    }
    return bound;
}

} // namespace

// An unknown keysym gives empty text, which portalShortcuts treats as no preferred trigger.
// Otherwise the modifier names picked by Modifier::portal come first and the keysym name last,
// joined by '+'.
QString PortalHotkeyBackend::triggerText(const Shortcut& shortcut) {
    const auto keysym = keysymForKeyCode(shortcut.keyCode);
    if (!keysym)
        return {};
    return (Modifiers::names(shortcut.modifierFlags, &Modifiers::Modifier::portal)
            << keysymName(*keysym))
        .join(QLatin1Char('+'));
}

std::unique_ptr<PortalHotkeyBackend> PortalHotkeyBackend::create(const QString& appId) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    // Reading the interface's version property is the probe. Any answer other than a reply,
    // including a 5-second timeout, means there is no backend.
    if (bus.call(get, QDBus::Block, 5000).type() != QDBusMessage::ReplyMessage)
        return nullptr;

    // Outside a sandbox the portal learns who we are only from this registration.
    if (!QFile::exists(QStringLiteral("/.flatpak-info"))) {
        QDBusMessage reg = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
            QStringLiteral("Register"));
        reg << appId << QVariantMap{};
        // The result is not checked, and the backend is created either way.
        bus.call(reg, QDBus::Block, 5000);
    }
    // Both the struct and its list must be registered before portalShortcuts wraps a list in a
    // QVariant or an answer is cast back.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    std::unique_ptr<PortalHotkeyBackend> backend(new PortalHotkeyBackend());
    // Activated is subscribed once for every session. shortcutActivated keeps only those from the
    // current one.
    bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), backend.get(),
                SLOT(shortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    return backend;
}

PortalHotkeyBackend::PortalHotkeyBackend() = default;

void PortalHotkeyBackend::bind(const QString& name, std::optional<Shortcut> shortcut) {
    if (shortcut)
        m_wanted.insert(name, *shortcut);
    else
        m_wanted.remove(name);
    m_askAgain = true; // a refused portal is asked again: the user may confirm it this time
    scheduleSync();
}

std::optional<HotkeyProblem> PortalHotkeyBackend::problem(const QString& name) const {
    // While the last session is refused, every wanted hotkey is declined; otherwise only those the
    // portal left out. A name no longer wanted reports nothing, even if it is still in m_declined.
    if (m_wanted.contains(name) && (m_refused || m_declined.contains(name)))
        return HotkeyProblem{HotkeyProblem::Kind::Declined, {}, {}};
    return std::nullopt;
}

void PortalHotkeyBackend::scheduleSync() {
    // Many binds in one turn queue a single sync. The flag is cleared before sync runs, so a bind
    // made from inside sync queues another.
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_syncQueued = false;
            sync();
        },
        Qt::QueuedConnection);
}

void PortalHotkeyBackend::sync() {
    if (!m_pendingRequest.isEmpty()) {
        m_dirty = true; // again once the answer is in
        return;
    }
    m_dirty = false;
    if (m_refused && !m_askAgain) {
        // Nothing more is asked until a change; the recorders show every hotkey as declined.
        for (const QString& name : m_wanted.keys())
            emit problemChanged(name);
        return;
    }
    m_askAgain = false;
    // An open session that was given exactly what is wanted needs no request.
    if (!m_session.isEmpty() && m_asked == m_wanted)
        return;
    // Only a portal known to ignore session shortcuts gets BindShortcuts on the open session.
    // Unknown or taken means a change needs a fresh session.
    if (!m_session.isEmpty() && m_sessionShortcuts == SessionShortcuts::ignored) {
        bindShortcuts();
        return;
    }
    // The old session is closed first. With nothing wanted no session is opened, and every
    // declined mark is cleared.
    closeSession();
    if (m_wanted.isEmpty()) {
        m_asked.clear();
        setDeclined({});
        return;
    }
    createSession();
}

void PortalHotkeyBackend::request(const QString& method, QList<QVariant> arguments,
                                  QVariantMap options, const char* answerSlot) {
    // The portal derives the request path from the caller's unique name without the ':' and with
    // '.' turned into '_'. For example, ":1.42" with token brindlequay3 gives
    // .../request/1_42/brindlequay3. The counter keeps each path distinct.
    const QString token = QStringLiteral("brindlequay%1").arg(++m_tokenCounter);
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_pendingRequest =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    m_pendingSlot = answerSlot;
    // Subscribe before calling, or a fast portal answers into the void.
    QDBusConnection::sessionBus().connect(kService, m_pendingRequest, kRequestInterface,
                                          QStringLiteral("Response"), this, answerSlot);
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments << options);
    // The method reply is not awaited; the result comes only through the Response signal.
    QDBusConnection::sessionBus().asyncCall(call);
}

// Every answer handler calls this first: the request is over, the next may go out.
void PortalHotkeyBackend::requestDone() {
    // Disconnects with the same path and slot that request connected with, so each subscription
    // ends with its answer.
    QDBusConnection::sessionBus().disconnect(kService, m_pendingRequest, kRequestInterface,
                                             QStringLiteral("Response"), this, m_pendingSlot);
    m_pendingRequest.clear();
    m_pendingSlot = nullptr;
}

void PortalHotkeyBackend::createSession() {
    // Records what this session is given, so sync can later compare it with m_wanted.
    m_asked = m_wanted;
    QVariantMap options{
        // KDE names the shortcuts' group after it (no app id reaches a 1.16 portal from
        // outside a sandbox): the same each time, so the group and the user's changes
        // to it in System Settings stay.
        {QStringLiteral("session_handle_token"), QStringLiteral("brindlequay")},
        {QStringLiteral("shortcuts"), portalShortcuts(m_asked)},
    };
    request(QStringLiteral("CreateSession"), {}, options, SLOT(sessionCreated(uint, QVariantMap)));
}

void PortalHotkeyBackend::closeSession() {
    if (m_session.isEmpty())
        return;
    // Close is sent without waiting. Clearing m_session at once stops Activated signals from the
    // old session from matching.
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close")));
    m_session.clear();
}

void PortalHotkeyBackend::bindShortcuts() {
    m_asked = m_wanted;
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), portalShortcuts(m_asked), QString()},
            {}, SLOT(shortcutsBound(uint, QVariantMap)));
}

void PortalHotkeyBackend::sessionCreated(uint response, const QVariantMap& results) {
    requestDone();
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // Portals hand the handle back either as an object path or as a string; both end up as a path
    // string.
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                     : handle.toString();
    // On a refusal, sync runs directly because requestDone has already cleared the pending path.
    // With no bind since, m_askAgain is false, so sync only re-emits problemChanged for each
    // wanted hotkey instead of asking again.
    if (response != 0 || m_session.isEmpty()) {
        m_session.clear();
        m_refused = true;
        sync();
        return;
    }
    // A session that succeeds after a refusal lifts the Declined state from every wanted hotkey.
    if (m_refused) {
        m_refused = false;
        for (const QString& name : m_wanted.keys())
            emit problemChanged(name);
    }
    // A portal that read the option may answer with the list; any other is asked.
    if (results.contains(QStringLiteral("shortcuts")))
        learnSessionShortcuts(response, results);
    else
        request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session))},
                {}, SLOT(shortcutsListed(uint, QVariantMap)));
}

void PortalHotkeyBackend::shortcutsListed(uint response, const QVariantMap& results) {
    requestDone();
    learnSessionShortcuts(response, results);
}

void PortalHotkeyBackend::learnSessionShortcuts(uint response, const QVariantMap& results) {
    QStringList listed;
    const std::optional<QStringList> bound =
        response == 0 ? answeredShortcuts(results, &listed) : std::nullopt;
    // If any asked id is listed, then a list was found, so bound holds a value for the dereference
    // below.
    const bool taken = std::any_of(m_asked.keyBegin(), m_asked.keyEnd(),
                                   [&](const QString& id) { return listed.contains(id); });
    if (taken) {
        m_sessionShortcuts = SessionShortcuts::taken;
        accept(*bound);
    } else {
        // The session holds none of them: this portal binds them in BindShortcuts.
        m_sessionShortcuts = SessionShortcuts::ignored;
        bindShortcuts();
    }
}

void PortalHotkeyBackend::shortcutsBound(uint response, const QVariantMap& results) {
    requestDone();
    QStringList listed;
    // Without the list in the answer, all that was asked counts as bound.
    const QStringList bound =
        response == 0 ? answeredShortcuts(results, &listed).value_or(QStringList(m_asked.keys()))
                      : QStringList();
    accept(bound);
}

void PortalHotkeyBackend::accept(const QStringList& boundIds) {
    QSet<QString> declined;
    // Declined is computed against what was asked. problem intersects it with m_wanted.
    for (auto it = m_asked.constBegin(); it != m_asked.constEnd(); ++it) {
        if (!boundIds.contains(it.key()))
            declined.insert(it.key());
    }
    setDeclined(declined);
    // A change that came in while the request was pending is synced now.
    if (m_dirty)
        sync();
}

void PortalHotkeyBackend::setDeclined(const QSet<QString>& names) {
    // Only names whose declined state flipped are signalled. For example, old {a, b} and new {b,
    // c} emit for a and c.
    const QSet<QString> changed = (names - m_declined) + (m_declined - names);
    m_declined = names;
    for (const QString& name : changed)
        emit problemChanged(name);
}

void PortalHotkeyBackend::shortcutActivated(const QDBusObjectPath& session, const QString& id,
                                            qulonglong, const QVariantMap&) {
    // Drops activations from other sessions and from ids no longer wanted.
    if (session.path() == m_session && m_wanted.contains(id))
        emit activated(id);
}
