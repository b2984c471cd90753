#pragma once

#include "platform/hotkeys/HotkeyBackend.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

using GSettings = struct _GSettings;

// Global hotkeys as GNOME custom shortcuts (Settings → Keyboard → Custom Shortcuts):
// one entry per bound name, whose command runs this program with the name as its
// argument. GNOME runs it on a press; the second launch hands the name to the running
// program, so presses never arrive through `activated` here. Entries stay when the
// program quits (the shortcut then starts it); only entries under our own settings
// paths are ever written or removed.
class GnomeHotkeyBackend : public HotkeyBackend {
    Q_OBJECT
public:
    // Null when GNOME's custom-shortcut settings are not installed.
    static std::unique_ptr<GnomeHotkeyBackend> create(const QString& executable);
    ~GnomeHotkeyBackend() override;

    void bind(const QString& name, std::optional<Shortcut> shortcut) override;
    std::optional<HotkeyProblem> problem(const QString& name) const override;

    // The settings path of the entry of `name`.
    static QString entryPath(const QString& name);
    // The command line GNOME runs for `name`.
    static QString command(const QString& executable, const QString& name);
    // GNOME's own binding of `shortcut`: the title its schema gives it, else its key
    // name; none when GNOME does not bind it.
    static std::optional<QString> desktopBinding(const Shortcut& shortcut);

private:
    GnomeHotkeyBackend(GSettings* mediaKeys, QString executable);
    QStringList entries() const;
    void setEntries(const QStringList& paths);
    void writeEntry(const QString& name, const QString& accelerator);
    void removeEntry(const QString& path);
    // Entries of earlier runs for names nothing binds now.
    void removeUnclaimedEntries();
    void setProblem(const QString& name, std::optional<HotkeyProblem> problem);

    GSettings* m_mediaKeys;
    QString m_executable;
    QSet<QString> m_bound;
    QHash<QString, HotkeyProblem> m_problems;
};
