/*
 * Keeps a global hotkey combination for each name in the user defaults and decides what the
 * backend should hold for each name. Every change (a name registered, a handler added or its
 * context destroyed, a pause toggled, a stored value written) leads to rebindAll, which recomputes
 * each name in creation order and passes only differences to the backend. m_bound records what
 * each name wants, and m_usedBy records which earlier name already holds the same combination.
 * problemChanged drives reportProblem, which prints each distinct problem once. Presses come back
 * from the backend as activated and reach dispatch, which runs the handlers whose context still
 * lives.
 */
#include "platform/hotkeys/GlobalHotkeyService.h"

#include "platform/Installed.h"
#include "platform/Log.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/store/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Stored form: {"keyCode": 49, "modifierFlags": 262144}; an empty value is a
// cleared shortcut, which must stay distinct from "never recorded".
QByteArray encode(const std::optional<Shortcut>& shortcut) {
    // None encodes as an empty byte array, which decode reads back as cleared; flags go through
    // qint64 so values above int's range reach the JSON intact.
    if (!shortcut)
        return {};
    const QJsonObject object{{QStringLiteral("keyCode"), int(shortcut->keyCode)},
                             {QStringLiteral("modifierFlags"), qint64(shortcut->modifierFlags)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Outer none: unreadable; inner none: cleared.
std::optional<std::optional<Shortcut>> decode(const QByteArray& bytes) {
    // Whitespace alone still counts as cleared, not unreadable.
    if (bytes.trimmed().isEmpty())
        return std::optional<Shortcut>{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Anything but a JSON object is unreadable, so shortcut() falls back to the default.
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue code = document.object().value(QStringLiteral("keyCode"));
    const QJsonValue flags = document.object().value(QStringLiteral("modifierFlags"));
    if (!code.isDouble() || !flags.isDouble())
        return std::nullopt;
    const double c = code.toDouble();
    const double f = flags.toDouble();
    // JSON numbers arrive as doubles, so each must be whole and in range: keyCode 49 and flags
    // 262144 pass, 49.5 fails c != qint64(c), and a negative flag fails f < 0.
    if (c < 0 || c > 0xFFFF || c != qint64(c) || f < 0 || f > 0xFFFFFFFF || f != qint64(f))
        return std::nullopt;
    return std::optional<Shortcut>{Shortcut{quint16(c), quint64(f)}};
}

} // namespace

GlobalHotkeyService& GlobalHotkeyService::shared() {
    return Installed<GlobalHotkeyService>::instance();
}

// Every connection is made before the names are registered, so the rebinds that registration
// triggers already reach reportProblem.
GlobalHotkeyService::GlobalHotkeyService(UserDefaults& defaults,
                                         std::unique_ptr<HotkeyBackend> backend,
                                         const NamedDefaults& names, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_backend(std::move(backend)) {
    connect(&m_defaults, &UserDefaults::changed, this, &GlobalHotkeyService::defaultsChanged);
    if (m_backend) {
        connect(m_backend.get(), &HotkeyBackend::activated, this, &GlobalHotkeyService::dispatch);
        // A signal-to-signal link: backend problems reach this service's observers and
        // reportProblem like the service's own.
        connect(m_backend.get(), &HotkeyBackend::problemChanged, this,
                &GlobalHotkeyService::problemChanged);
    }
    connect(this, &GlobalHotkeyService::problemChanged, this, &GlobalHotkeyService::reportProblem);
    for (const auto& [name, defaultShortcut] : names)
        registerName(name, defaultShortcut);
}

GlobalHotkeyService::~GlobalHotkeyService() = default;

// A name n is stored under KeyboardShortcuts_n; defaultsChanged strips the same prefix to get n
// back.
QString GlobalHotkeyService::storageKey(const QString& name) {
    return QStringLiteral("KeyboardShortcuts_") + name;
}

void GlobalHotkeyService::registerName(const QString& name,
                                       std::optional<Shortcut> defaultShortcut) {
    // A repeated registration changes nothing, keeping the first default and the name's place in
    // m_names.
    if (m_defaultShortcuts.contains(name))
        return;
    m_defaultShortcuts.insert(name, defaultShortcut);
    remember(name);
    rebindAll();
}

std::optional<Shortcut> GlobalHotkeyService::shortcut(const QString& name) const {
    // A stored value wins even when empty, because it decodes to none (cleared); only a missing or
    // unreadable value falls back to the default, and an unregistered name gives none.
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

// Compares each name's effective shortcut, not what is bound, so a paused name or one without
// handlers still counts as using it.
QString GlobalHotkeyService::nameUsing(const Shortcut& shortcut, const QString& except) const {
    for (const QString& name : m_names) {
        if (name != except && this->shortcut(name) == shortcut)
            return name;
    }
    return {};
}

void GlobalHotkeyService::onKeyDown(const QString& name, QObject* context,
                                    std::function<void()> handler) {
    // Without a context the handler lives as long as the service.
    QObject* owner = context ? context : this;
    // Handlers for a name only accumulate here; dead ones are pruned in rebind.
    m_handlers[name].push_back(Handler{owner, std::move(handler)});
    if (owner != this) {
        // The last handler gone releases the combination for other programs.
        connect(
            owner, &QObject::destroyed, this, [this] { rebindAll(); }, Qt::QueuedConnection);
    }
    // A handler may come before registerName, so its name joins the creation order at this point.
    remember(name);
    rebindAll();
}

void GlobalHotkeyService::setPaused(bool paused) {
    if (m_paused == paused)
        return;
    m_paused = paused;
    rebindAll();
}

void GlobalHotkeyService::defaultsChanged(const QString& key) {
    // The prefix alone is the storage key of an empty name; keys without it belong to other
    // settings.
    static const QString prefix = storageKey(QString());
    if (!key.startsWith(prefix))
        return;
    const QString name = key.mid(prefix.size());
    // A key written for an unregistered name still joins m_names, so it is bound and can block
    // later names.
    remember(name);
    rebindAll();
    emit shortcutChanged(name);
}

void GlobalHotkeyService::remember(const QString& name) {
    if (!m_names.contains(name))
        m_names.append(name);
}

void GlobalHotkeyService::rebindAll() {
    // Iterates a copy: a slot on problemChanged may register a name and grow m_names.
    const QStringList names = m_names;
    for (const QString& name : names)
        rebind(name);
}

void GlobalHotkeyService::rebind(const QString& name) {
    auto& handlers = m_handlers[name];
    // Handlers whose context died are dropped first, so a name whose last owner is gone wants
    // nothing and releases its combination.
    std::erase_if(handlers, [](const Handler& h) { return h.context.isNull(); });
    const std::optional<Shortcut> wanted =
        (m_paused || handlers.empty()) ? std::nullopt : shortcut(name);
    // Two names cannot hold one combination: an X11 grab would silently pass to the
    // later one, a portal would keep either. The earlier name keeps it.
    QString usedBy;
    // Only earlier names are checked, against what they have bound rather than their stored
    // shortcut; e.g. with A before B, both handled and both on Ctrl+Space, A binds it and B gets
    // usedBy = A.
    for (qsizetype i = 0; wanted && usedBy.isEmpty() && i < m_names.indexOf(name); ++i) {
        if (m_bound.value(m_names.at(i)) == wanted)
            usedBy = m_names.at(i);
    }
    const auto bound = m_bound.constFind(name);
    // A name never bound counts as unchanged while it still wants nothing.
    const bool sameBinding = bound != m_bound.constEnd() ? *bound == wanted : !wanted;
    // Unchanged combination and blocker: the backend is left alone, so repeated rebindAll calls
    // cost nothing.
    if (sameBinding && m_usedBy.value(name) == usedBy)
        return;
    // The backend holds the name only if it had a combination and no blocker; only then must a
    // release be sent.
    const bool backendHadIt = bound != m_bound.constEnd() && *bound && !m_usedBy.contains(name);
    const bool usedByChanged = m_usedBy.value(name) != usedBy;
    m_bound.insert(name, wanted);
    if (usedBy.isEmpty())
        m_usedBy.remove(name);
    else
        m_usedBy.insert(name, usedBy);
    // A blocked name sends none, releasing anything it held.
    const std::optional<Shortcut> toBackend = usedBy.isEmpty() ? wanted : std::nullopt;
    if (m_backend && (toBackend || backendHadIt))
        m_backend->bind(name, toBackend);
    // A backend tells of its own problems; the others are ours to tell.
    if (!m_backend || usedByChanged || !toBackend)
        emit problemChanged(name);
}

std::optional<HotkeyProblem> GlobalHotkeyService::problem(const QString& name) const {
    // Checks in order: nothing wanted (an unknown name included), an earlier name, no backend,
    // then the backend's own answer.
    if (!m_bound.value(name))
        return std::nullopt;
    if (const QString other = m_usedBy.value(name); !other.isEmpty())
        return HotkeyProblem{HotkeyProblem::Kind::UsedByHotkey, {}, HotkeyNames::title(other)};
    if (!m_backend)
        return HotkeyProblem{HotkeyProblem::Kind::NoBackend, {}, {}};
    return m_backend->problem(name);
}

void GlobalHotkeyService::reportProblem(const QString& name) {
    const std::optional<HotkeyProblem> found = problem(name);
    const std::optional<Shortcut> bound = m_bound.value(name);
    // Where nothing can bind a hotkey the recorder says so; a line at every start
    // would only repeat it.
    if (!found || !bound || found->kind == HotkeyProblem::Kind::NoBackend)
        return;
    // The key joins the name, the problem kind and the combination, e.g. "name/kind/49/262144", so
    // a new kind or combination prints again while a repeat does not; m_reported never shrinks.
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(name)
                            .arg(int(found->kind))
                            .arg(bound->keyCode)
                            .arg(bound->modifierFlags);
    if (m_reported.contains(key))
        return;
    m_reported.insert(key);
    printLine(found->text(name, *bound));
}

void GlobalHotkeyService::dispatch(const QString& name) {
    // Copy first: a handler may register another one.
    const std::vector<Handler> handlers = m_handlers.value(name);
    for (const Handler& handler : handlers) {
        // A handler whose context died since the last rebind is skipped.
        if (handler.context)
            handler.run();
    }
}
