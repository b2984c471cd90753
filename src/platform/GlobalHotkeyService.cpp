/*
 * Keeps named global hotkeys. Each name has a shortcut stored in user defaults (or else a
 * registered default) and a list of handlers, and the backend binds its combination system-wide.
 * Every change goes through `rebind`: registering a name, adding a handler, a handler's context
 * being destroyed, pausing, or a stored value changing. `rebind` works out the combination wanted
 * and passes it to the backend only when it differs from the one it last passed. The backend's
 * presses reach `dispatch`, which runs the handlers whose context is still alive.
 */
#include "platform/GlobalHotkeyService.h"

#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Stored form: {"keyCode": 49, "modifierFlags": 262144}; an empty value is a
// cleared shortcut, which must stay distinct from "never recorded".
QByteArray encode(const std::optional<Shortcut>& shortcut) {
    // No shortcut is stored as empty bytes, which `decode` reads back as cleared, not as
    // unreadable.
    if (!shortcut)
        return {};
    const QJsonObject object{{QStringLiteral("keyCode"), int(shortcut->keyCode)},
                             {QStringLiteral("modifierFlags"), qint64(shortcut->modifierFlags)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Outer none: unreadable; inner none: cleared.
std::optional<std::optional<Shortcut>> decode(const QByteArray& bytes) {
    // Text that is only whitespace also counts as cleared.
    if (bytes.trimmed().isEmpty())
        return std::optional<Shortcut>{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue code = document.object().value(QStringLiteral("keyCode"));
    const QJsonValue flags = document.object().value(QStringLiteral("modifierFlags"));
    // JSON numbers arrive as doubles; a missing key or a value of any other type makes the stored
    // value unreadable.
    if (!code.isDouble() || !flags.isDouble())
        return std::nullopt;
    const double c = code.toDouble();
    const double f = flags.toDouble();
    // Both values must be whole and in range: the key code fits 16 bits and the flags 32 bits. A
    // value such as 49.5 or -1 is unreadable, and `shortcut` then falls back to the registered
    // default.
    if (c < 0 || c > 0xFFFF || c != qint64(c) || f < 0 || f > 0xFFFFFFFF || f != qint64(f))
        return std::nullopt;
    return std::optional<Shortcut>{Shortcut{quint16(c), quint64(f)}};
}

} // namespace

GlobalHotkeyService& GlobalHotkeyService::shared() {
    // Created on the first call and never deleted, so it outlives every handler. The backend may
    // be none, in which case every bound name reports NoBackend.
    static GlobalHotkeyService* instance =
        new GlobalHotkeyService(UserDefaults::standard(), HotkeyBackend::createForSession());
    return *instance;
}

GlobalHotkeyService::GlobalHotkeyService(UserDefaults& defaults,
                                         std::unique_ptr<HotkeyBackend> backend, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_backend(std::move(backend)) {
    // Every defaults key arrives here; `defaultsChanged` ignores keys without the shortcut prefix.
    connect(&m_defaults, &UserDefaults::changed, this, &GlobalHotkeyService::defaultsChanged);
    if (m_backend) {
        connect(m_backend.get(), &HotkeyBackend::activated, this, &GlobalHotkeyService::dispatch);
        connect(m_backend.get(), &HotkeyBackend::problemChanged, this,
                &GlobalHotkeyService::problemChanged);
    }
}

GlobalHotkeyService::~GlobalHotkeyService() = default;

QString GlobalHotkeyService::storageKey(const QString& name) {
    return QStringLiteral("KeyboardShortcuts_") + name;
}

void GlobalHotkeyService::registerName(const QString& name,
                                       std::optional<Shortcut> defaultShortcut) {
    // The first registration wins; a later call with another default changes nothing.
    if (m_defaultShortcuts.contains(name))
        return;
    m_defaultShortcuts.insert(name, defaultShortcut);
    rebind(name);
}

std::optional<Shortcut> GlobalHotkeyService::shortcut(const QString& name) const {
    // A stored value wins even when it is a cleared shortcut, which returns none. Only a missing
    // or unreadable value falls back to the registered default, which is none for a name never
    // registered.
    if (const auto stored = m_defaults.data(storageKey(name))) {
        if (const auto decoded = decode(*stored))
            return *decoded;
    }
    return m_defaultShortcuts.value(name);
}

void GlobalHotkeyService::setShortcut(const QString& name, std::optional<Shortcut> shortcut) {
    // The defaults announce the write; defaultsChanged re-binds and tells observers.
    m_defaults.setData(storageKey(name), encode(shortcut));
}

void GlobalHotkeyService::onKeyDown(const QString& name, QObject* context,
                                    std::function<void()> handler) {
    // Without a context the handler lives as long as the service.
    QObject* owner = context ? context : this;
    m_handlers[name].push_back(Handler{owner, std::move(handler)});
    if (owner != this) {
        // The last handler gone releases the combination for other programs.
        connect(
            owner, &QObject::destroyed, this, [this, name] { rebind(name); }, Qt::QueuedConnection);
    }
    // For a name's first handler this binds its combination.
    rebind(name);
}

void GlobalHotkeyService::setPaused(bool paused) {
    if (m_paused == paused)
        return;
    m_paused = paused;
    // Pausing releases every name that has a handler list, and resuming binds them again.
    const QStringList names = m_handlers.keys();
    for (const QString& name : names)
        rebind(name);
}

void GlobalHotkeyService::defaultsChanged(const QString& key) {
    // The prefix is `storageKey` of an empty name, so the key "KeyboardShortcuts_x" gives the name
    // "x". Observers are told even about names that were never registered.
    static const QString prefix = storageKey(QString());
    if (!key.startsWith(prefix))
        return;
    const QString name = key.mid(prefix.size());
    rebind(name);
    emit shortcutChanged(name);
}

void GlobalHotkeyService::rebind(const QString& name) {
    // `operator[]` creates an empty list for a name that has no handlers yet.
    auto& handlers = m_handlers[name];
    std::erase_if(handlers, [](const Handler& h) { return h.context.isNull(); });
    // While paused, or with no live handler, the wanted combination is none, which releases it for
    // other programs.
    const std::optional<Shortcut> wanted =
        (m_paused || handlers.empty()) ? std::nullopt : shortcut(name);
    const auto bound = m_bound.constFind(name);
    // An unchanged combination is not passed to the backend again.
    if (bound != m_bound.constEnd() && *bound == wanted)
        return;
    // A name never bound that wants nothing has nothing to release, so no entry is made and the
    // backend is not called.
    if (bound == m_bound.constEnd() && !wanted)
        return;
    m_bound.insert(name, wanted);
    if (m_backend)
        m_backend->bind(name, wanted);
    else
        emit problemChanged(name);
}

std::optional<HotkeyProblem> GlobalHotkeyService::problem(const QString& name) const {
    // A name with no combination bound (paused, without handlers or cleared) has no problem to
    // report.
    if (!m_bound.value(name))
        return std::nullopt;
    if (!m_backend)
        return HotkeyProblem{HotkeyProblem::Kind::NoBackend, {}, {}};
    return m_backend->problem(name);
}

void GlobalHotkeyService::dispatch(const QString& name) {
    // Copy first: a handler may register another one.
    const std::vector<Handler> handlers = m_handlers.value(name);
    for (const Handler& handler : handlers) {
        // Handlers whose context has died but that the queued `rebind` has not yet removed are
        // skipped.
        if (handler.context)
            handler.run();
    }
}
