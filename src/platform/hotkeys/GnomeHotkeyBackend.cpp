/*
 * Implements HotkeyBackend by writing GNOME custom-keybinding entries through GSettings. bind
 * turns a combination into accelerator text and writes the entry's name, command and binding under
 * a per-name path, then lists that path in media-keys' custom-keybindings; a release unlists it
 * and resets its keys. After each write it searches GNOME's own keybinding schemas and records a
 * UsedByDesktop problem when one already uses the combination. Problems live in m_problems and are
 * announced through problemChanged only when they change. A zero-delay timer set at construction
 * later removes entries under the prefix for names nothing bound by then.
 */
#include "platform/hotkeys/GnomeHotkeyBackend.h"

#include "platform/hotkeys/GnomeAccelerator.h"
#include "platform/hotkeys/HotkeyNames.h"

#include <QRegularExpression>
#include <QTimer>

// GLib names a struct member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const char* const kMediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
const char* const kCustomEntry = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const char* const kEntryList = "custom-keybindings";
// Every entry written here lives under this prefix, which is how removeUnclaimedEntries tells them
// from the user's own.
const QString kEntryPrefix =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/brindlequay-");

struct BindingSource {
    const char* schema;
    const char* onlyKey; // null: every key of the schema
};

// Where GNOME keeps its own shortcuts; mutter's overlay key is Super alone.
constexpr BindingSource kBindingSources[] = {
    {"org.gnome.desktop.wm.keybindings", nullptr},
    {"org.gnome.shell.keybindings", nullptr},
    {"org.gnome.mutter.keybindings", nullptr},
    {"org.gnome.mutter.wayland.keybindings", nullptr},
    {kMediaKeys, nullptr},
    {"org.gnome.mutter", "overlay-key"},
};

// Null when there is no default schema source or the schema is not installed; the recursive lookup
// (TRUE) also searches parent sources.
GSettingsSchema* lookupSchema(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

struct SchemaDeleter {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct StrvDeleter {
    void operator()(gchar** strv) const { g_strfreev(strv); }
};
struct VariantDeleter {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using SchemaRef = std::unique_ptr<GSettingsSchema, SchemaDeleter>;
using SettingsRef = std::unique_ptr<GSettings, ObjectDeleter>;
using Strv = std::unique_ptr<gchar*, StrvDeleter>;
using VariantRef = std::unique_ptr<GVariant, VariantDeleter>;

// A keybinding key holds one string (overlay-key) or an array; any other type yields no
// accelerators.
QStringList stringsOf(GVariant* value) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        return {QString::fromUtf8(g_variant_get_string(value, nullptr))};
    QStringList strings;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** items = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i)
            strings << QString::fromUtf8(items[i]);
        // g_variant_get_strv returns a new array of borrowed strings, so only the container is
        // freed.
        g_free(items);
    }
    return strings;
}

// Falls back to the key's own name when the schema gives no summary.
QString titleOf(GSettingsSchema* schema, const char* key) {
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    const QString summary = QString::fromUtf8(g_settings_schema_key_get_summary(schemaKey));
    g_settings_schema_key_unref(schemaKey);
    return summary.isEmpty() ? QString::fromUtf8(key) : summary;
}

// The first key whose value matches supplies the title; a schema that is not installed binds
// nothing.
std::optional<QString> bindingIn(const BindingSource& source, const Shortcut& shortcut) {
    const SchemaRef schema(lookupSchema(source.schema));
    if (!schema)
        return std::nullopt;
    const SettingsRef settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    const Strv keys(g_settings_schema_list_keys(schema.get()));
    for (gchar** key = keys.get(); *key; ++key) {
        // custom-keybindings is skipped because it lists entry paths, not accelerators.
        if ((source.onlyKey && qstrcmp(*key, source.onlyKey) != 0) ||
            qstrcmp(*key, kEntryList) == 0)
            continue;
        const VariantRef value(g_settings_get_value(settings.get(), *key));
        const QStringList accelerators = stringsOf(value.get());
        for (const QString& accelerator : accelerators) {
            if (GnomeAccelerator::matches(accelerator, shortcut))
                return titleOf(schema.get(), *key);
        }
    }
    return std::nullopt;
}

// Leaves an ordinary path bare, so GNOME Settings shows a readable command.
QString shellWord(const QString& word) {
    // E.g. "/usr/bin/app" stays bare, while a word holding a space goes to g_shell_quote.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    gchar* quoted = g_shell_quote(word.toUtf8().constData());
    const QString result = QString::fromUtf8(quoted);
    g_free(quoted);
    return result;
}

} // namespace

// Both schemas must exist and media-keys must have custom-keybindings; otherwise this backend
// cannot work and the result is null.
std::unique_ptr<GnomeHotkeyBackend> GnomeHotkeyBackend::create(const QString& executable) {
    const SchemaRef mediaKeys(lookupSchema(kMediaKeys));
    const SchemaRef entry(lookupSchema(kCustomEntry));
    if (!mediaKeys || !entry || !g_settings_schema_has_key(mediaKeys.get(), kEntryList))
        return nullptr;
    // The backend owns this GSettings and unrefs it in its destructor.
    return std::unique_ptr<GnomeHotkeyBackend>(
        new GnomeHotkeyBackend(g_settings_new_full(mediaKeys.get(), nullptr, nullptr), executable));
}

GnomeHotkeyBackend::GnomeHotkeyBackend(GSettings* mediaKeys, QString executable)
    : m_mediaKeys(mediaKeys), m_executable(std::move(executable)) {
    // The names of this run are bound by then.
    QTimer::singleShot(0, this, &GnomeHotkeyBackend::removeUnclaimedEntries);
}

GnomeHotkeyBackend::~GnomeHotkeyBackend() {
    // The entries stay: the shortcut starts the program when it is not running. Writes
    // still queued must reach the settings store before the process ends.
    g_settings_sync();
    g_object_unref(m_mediaKeys);
}

// Name n gives the prefix, n and a trailing slash; removeUnclaimedEntries strips both to recover
// n.
QString GnomeHotkeyBackend::entryPath(const QString& name) {
    return kEntryPrefix + name + QLatin1Char('/');
}

// E.g. "/usr/bin/app" and a plain name give "/usr/bin/app name".
QString GnomeHotkeyBackend::command(const QString& executable, const QString& name) {
    return shellWord(executable) + QLatin1Char(' ') + shellWord(name);
}

// Sources are searched in table order, so the first schema that binds the combination supplies the
// title.
std::optional<QString> GnomeHotkeyBackend::desktopBinding(const Shortcut& shortcut) {
    for (const BindingSource& source : kBindingSources) {
        if (auto title = bindingIn(source, shortcut))
            return title;
    }
    return std::nullopt;
}

void GnomeHotkeyBackend::bind(const QString& name, std::optional<Shortcut> shortcut) {
    // Releasing the name, or a key without an X symbol (empty text), removes the entry and clears
    // its problem.
    const QString accelerator = shortcut ? GnomeAccelerator::fromShortcut(*shortcut) : QString();
    if (accelerator.isEmpty()) {
        m_bound.remove(name);
        removeEntry(entryPath(name));
        setProblem(name, std::nullopt);
        return;
    }
    // m_bound is filled before the deferred sweep runs, which keeps this entry from being removed.
    m_bound.insert(name);
    writeEntry(name, accelerator);
    // GNOME's own binding wins over a custom one: say so rather than stay silent.
    const std::optional<QString> taken = desktopBinding(*shortcut);
    setProblem(name, taken ? std::optional(HotkeyProblem{HotkeyProblem::Kind::UsedByDesktop,
                                                         QStringLiteral("GNOME"), *taken})
                           : std::nullopt);
}

std::optional<HotkeyProblem> GnomeHotkeyBackend::problem(const QString& name) const {
    const auto it = m_problems.constFind(name);
    return it == m_problems.constEnd() ? std::nullopt : std::optional(*it);
}

void GnomeHotkeyBackend::setProblem(const QString& name, std::optional<HotkeyProblem> problem) {
    // An equal problem emits nothing, so rebinding the same combination stays quiet.
    if (this->problem(name) == problem)
        return;
    if (problem)
        m_problems.insert(name, *problem);
    else
        m_problems.remove(name);
    emit problemChanged(name);
}

QStringList GnomeHotkeyBackend::entries() const {
    const Strv paths(g_settings_get_strv(m_mediaKeys, kEntryList));
    QStringList list;
    for (gchar** path = paths.get(); *path; ++path)
        list << QString::fromUtf8(*path);
    return list;
}

void GnomeHotkeyBackend::setEntries(const QStringList& paths) {
    // The byte arrays must outlive the pointer array, which points into them until
    // g_settings_set_strv copies the strings.
    std::vector<QByteArray> bytes;
    bytes.reserve(paths.size());
    for (const QString& path : paths)
        bytes.push_back(path.toUtf8());
    std::vector<const gchar*> strv;
    for (const QByteArray& path : bytes)
        strv.push_back(path.constData());
    // g_settings_set_strv reads up to this null terminator.
    strv.push_back(nullptr);
    g_settings_set_strv(m_mediaKeys, kEntryList, strv.data());
}

void GnomeHotkeyBackend::writeEntry(const QString& name, const QString& accelerator) {
    const QString path = entryPath(name);
    const SettingsRef entry(g_settings_new_with_path(kCustomEntry, path.toUtf8().constData()));
    g_settings_set_string(entry.get(), "name", HotkeyNames::title(name).toUtf8().constData());
    g_settings_set_string(entry.get(), "command", command(m_executable, name).toUtf8().constData());
    g_settings_set_string(entry.get(), "binding", accelerator.toUtf8().constData());
    // Listed last, so GNOME finds the entry complete when it learns of it.
    QStringList paths = entries();
    // A path already listed stays where it is, so rewriting a binding neither moves nor duplicates
    // it.
    if (!paths.contains(path))
        setEntries(paths << path);
}

// Unlisted first, then its keys reset: the reverse of writeEntry's order.
void GnomeHotkeyBackend::removeEntry(const QString& path) {
    QStringList paths = entries();
    if (paths.removeAll(path) > 0)
        setEntries(paths);
    const SettingsRef entry(g_settings_new_with_path(kCustomEntry, path.toUtf8().constData()));
    for (const char* key : {"name", "command", "binding"})
        g_settings_reset(entry.get(), key);
}

void GnomeHotkeyBackend::removeUnclaimedEntries() {
    const QStringList paths = entries();
    for (const QString& path : paths) {
        if (!path.startsWith(kEntryPrefix))
            continue; // the user's own
        // Drops the prefix and the trailing slash that entryPath adds.
        const QString name = path.mid(kEntryPrefix.size()).chopped(1);
        // Entries for names bound in this run are kept; all others under the prefix go.
        if (!m_bound.contains(name))
            removeEntry(path);
    }
}
