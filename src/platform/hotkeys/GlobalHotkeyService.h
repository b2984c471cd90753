#pragma once

#include "platform/hotkeys/HotkeyBackend.h"
#include "platform/keys/Shortcut.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class UserDefaults;

// Named system-wide hotkeys. Each name has a default combination; the user may record
// another or clear it, and that choice is kept per name in the user defaults. A name
// is bound system-wide once it has a key-down handler and a combination.
class GlobalHotkeyService : public QObject {
    Q_OBJECT
public:
    using NamedDefaults = std::vector<std::pair<QString, std::optional<Shortcut>>>;

    // The installed service (platform/Installed): the program's is built before its
    // other long-lived objects, with the session's backend and the program's names.
    static GlobalHotkeyService& shared();

    // `backend` may be null: storage and handlers then work, nothing is bound, and a
    // name that would be bound reports that no backend exists. `names` are created at
    // once, in order, as registerName does.
    GlobalHotkeyService(UserDefaults& defaults, std::unique_ptr<HotkeyBackend> backend,
                        const NamedDefaults& names = {}, QObject* parent = nullptr);
    ~GlobalHotkeyService() override;

    // Creates `name` with its default; a name already created keeps its first default.
    void registerName(const QString& name, std::optional<Shortcut> defaultShortcut);
    // The recorded combination, the default until one is recorded, none once cleared.
    std::optional<Shortcut> shortcut(const QString& name) const;
    void setShortcut(const QString& name, std::optional<Shortcut> shortcut);
    // Calls `handler` on the main thread at every press while `context` lives.
    void onKeyDown(const QString& name, QObject* context, std::function<void()> handler);
    // Why the bound combination of `name` cannot work here; none while it can, and
    // while nothing is bound (no handler, no shortcut, paused). Each new problem is also
    // printed once, in the recorder's words.
    std::optional<HotkeyProblem> problem(const QString& name) const;
    // Another name whose shortcut is `shortcut`, in the order the names were created;
    // empty when none is.
    QString nameUsing(const Shortcut& shortcut, const QString& except) const;

    // Releases every system-wide binding while true (a recorder is listening).
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    // The user-defaults key that holds the combination of `name`.
    static QString storageKey(const QString& name);

signals:
    void shortcutChanged(const QString& name);
    void problemChanged(const QString& name);

private:
    struct Handler {
        QPointer<QObject> context;
        std::function<void()> run;
    };

    void defaultsChanged(const QString& key);
    void remember(const QString& name);
    // Binds every name anew: one name's change can free or take another's combination.
    void rebindAll();
    void rebind(const QString& name);
    void reportProblem(const QString& name);
    void dispatch(const QString& name);

    UserDefaults& m_defaults;
    std::unique_ptr<HotkeyBackend> m_backend;
    QHash<QString, std::optional<Shortcut>> m_defaultShortcuts;
    QHash<QString, std::vector<Handler>> m_handlers;
    QStringList m_names; // in the order of creation: the first of two equal shortcuts wins
    QHash<QString, std::optional<Shortcut>> m_bound;
    QHash<QString, QString> m_usedBy; // name -> the earlier name with the same combination
    QSet<QString> m_reported;         // "name/kind/keycode/flags" printed already
    bool m_paused = false;
};
