/*
 * Tests GnomeAccelerator's reading and writing of GNOME accelerator strings, and
 * GnomeHotkeyBackend, which keeps hotkeys as custom keybindings in GNOME's media-keys settings.
 * The helpers in the anonymous namespace read and write those settings directly through GSettings.
 * This lets the tests plant a user's own entry or a stale one and then inspect what the backend
 * left behind. init resets the entry list before every slot to a single user entry, which each
 * test expects to stay untouched. The comparisons show the modifier mapping: KeyEvent::Control is
 * written as Super, Command as Control and Option as Alt.
 */
#include "platform/hotkeys/GnomeAccelerator.h"
#include "platform/hotkeys/GnomeHotkeyBackend.h"
#include "platform/keys/KeyEvent.h"

#include <QSignalSpy>
#include <QTest>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

// GNOME's settings, kept in memory (run-isolated.sh sets GSETTINGS_BACKEND=memory) over
// the schemas GNOME installs.
namespace {

// The media-keys schema holds the list of custom keybinding paths. The entry schema is
// relocatable, so each entry is opened at its own path.
const char* const kMediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
const char* const kEntrySchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
// Path of the user's entry, which init plants and every slot expects unchanged.
const QString kUserEntry =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");
// Written as <Control><Alt>k: Command is GNOME's Control, and Option is its Alt.
const Shortcut kCtrlAltK{KeyEvent::K, KeyEvent::Command | KeyEvent::Option};
// Control here is GNOME's Super, so this is the Super+Space combination.
const Shortcut kSuperSpace{KeyEvent::Space, KeyEvent::Control};

// g_settings_get_strv returns a NULL-terminated array that the caller owns; it is copied into a
// QStringList and freed with g_strfreev.
QStringList entryList() {
    GSettings* settings = g_settings_new(kMediaKeys);
    gchar** paths = g_settings_get_strv(settings, "custom-keybindings");
    QStringList list;
    for (gchar** path = paths; *path; ++path)
        list << QString::fromUtf8(*path);
    g_strfreev(paths);
    g_object_unref(settings);
    return list;
}

// The UTF-8 copies are all built before any pointer is taken, and they stay alive in bytes until
// g_settings_set_strv has read them. The array ends with nullptr, as GLib requires.
void setEntryList(const QStringList& list) {
    GSettings* settings = g_settings_new(kMediaKeys);
    QList<QByteArray> bytes;
    std::vector<const gchar*> strv;
    for (const QString& path : list)
        bytes << path.toUtf8();
    for (const QByteArray& path : bytes)
        strv.push_back(path.constData());
    strv.push_back(nullptr);
    g_settings_set_strv(settings, "custom-keybindings", strv.data());
    g_object_unref(settings);
}

// The returned string is owned by the caller and freed with g_free after conversion.
QString entryKey(const QString& path, const char* key) {
    GSettings* entry = g_settings_new_with_path(kEntrySchema, path.toUtf8().constData());
    gchar* value = g_settings_get_string(entry, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    g_object_unref(entry);
    return text;
}

void setEntryKey(const QString& path, const char* key, const char* value) {
    GSettings* entry = g_settings_new_with_path(kEntrySchema, path.toUtf8().constData());
    g_settings_set_string(entry, key, value);
    g_object_unref(entry);
}

} // namespace

class TestGnomeHotkeys : public QObject {
    Q_OBJECT

    std::unique_ptr<GnomeHotkeyBackend> create() {
        // The program path contains a space, which the command entry must quote.
        return GnomeHotkeyBackend::create(QStringLiteral("/opt/Brindle Quay/brindlequay"));
    }

private slots:
    // create returns null where the schemas are missing, and every slot needs them.
    void initTestCase() {
        if (!create())
            QSKIP("GNOME's media-keys schemas are not installed (scripts/install-deps)");
    }

    void init() {
        // The user's own custom shortcut, which must survive everything below.
        setEntryList({kUserEntry});
        setEntryKey(kUserEntry, "name", "Terminal");
        setEntryKey(kUserEntry, "command", "gnome-terminal");
        setEntryKey(kUserEntry, "binding", "<Control><Alt>t");
    }

    // matches requires the exact modifier set. Alternate spellings (Primary and Ctrl for Control,
    // Mod1 for Alt, Mod4 for Super) and letter case of the key are accepted. An extra, missing or
    // unknown modifier, a lone modifier key, and empty or unclosed text are not.
    void accelerators_data() {
        QTest::addColumn<QString>("accelerator");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("matches");
        const quint64 ctrlAlt = KeyEvent::Command | KeyEvent::Option;
        QTest::newRow("Super+Space") << "<Super>space" << 49 << quint64(KeyEvent::Control) << true;
        QTest::newRow("Primary is Ctrl") << "<Primary><Alt>k" << 40 << ctrlAlt << true;
        QTest::newRow("spelling and case") << "<Ctrl><Mod1>K" << 40 << ctrlAlt << true;
        QTest::newRow("Mod4 is Super") << "<Mod4>space" << 49 << quint64(KeyEvent::Control) << true;
        QTest::newRow("extra modifier")
            << "<Super><Shift>space" << 49 << quint64(KeyEvent::Control) << false;
        QTest::newRow("missing modifier") << "space" << 49 << quint64(KeyEvent::Control) << false;
        QTest::newRow("foreign modifier") << "<Hyper>space" << 49 << quint64(0) << false;
        QTest::newRow("other key") << "<Super>Tab" << 49 << quint64(KeyEvent::Control) << false;
        QTest::newRow("function key") << "<Control>F5" << 96 << quint64(KeyEvent::Command) << true;
        QTest::newRow("lone modifier") << "Super_L" << 49 << quint64(KeyEvent::Control) << false;
        QTest::newRow("empty") << "" << 49 << quint64(KeyEvent::Control) << false;
        QTest::newRow("unclosed") << "<Super" << 49 << quint64(KeyEvent::Control) << false;
    }
    // The round trip runs for every row, including the non-matching ones, because the Shortcut is
    // built from the row even when the accelerator text does not match it.
    void accelerators() {
        QFETCH(QString, accelerator);
        QFETCH(int, keyCode);
        QFETCH(quint64, flags);
        QFETCH(bool, matches);
        const Shortcut shortcut{quint16(keyCode), flags};
        QCOMPARE(GnomeAccelerator::matches(accelerator, shortcut), matches);
        // What we write, GNOME reads back as the same combination.
        QVERIFY(GnomeAccelerator::matches(GnomeAccelerator::fromShortcut(shortcut), shortcut));
    }

    // Our entry is appended after the user's and titled with the name's display title. Its command
    // quotes the program path and passes the name as the argument.
    void writesOnlyItsOwnEntries() {
        auto backend = create();
        backend->bind(QStringLiteral("launchBrindlequay"), kCtrlAltK);
        const QString ours = GnomeHotkeyBackend::entryPath(QStringLiteral("launchBrindlequay"));
        QCOMPARE(entryList(), (QStringList{kUserEntry, ours}));
        QCOMPARE(entryKey(ours, "name"), QStringLiteral("Open Brindlequay"));
        QCOMPARE(entryKey(ours, "command"),
                 QStringLiteral("'/opt/Brindle Quay/brindlequay' launchBrindlequay"));
        QCOMPARE(entryKey(ours, "binding"), QStringLiteral("<Control><Alt>k"));

        // A new recording changes the entry in place.
        backend->bind(QStringLiteral("launchBrindlequay"),
                      Shortcut{KeyEvent::J, KeyEvent::Command | KeyEvent::Option});
        QCOMPARE(entryList(), (QStringList{kUserEntry, ours}));
        QCOMPARE(entryKey(ours, "binding"), QStringLiteral("<Control><Alt>j"));

        // Cleared: our entry goes, the user's stays as it was.
        backend->bind(QStringLiteral("launchBrindlequay"), std::nullopt);
        QCOMPARE(entryList(), QStringList{kUserEntry});
        // The entry's keys are reset too, so its binding reads back empty.
        QCOMPARE(entryKey(ours, "binding"), QString());
        QCOMPARE(entryKey(kUserEntry, "name"), QStringLiteral("Terminal"));
        QCOMPARE(entryKey(kUserEntry, "command"), QStringLiteral("gnome-terminal"));
        QCOMPARE(entryKey(kUserEntry, "binding"), QStringLiteral("<Control><Alt>t"));
    }

    // An entry left under another name is dropped from the list and its binding reset. The check
    // polls with QTRY_COMPARE because that cleanup may run through the event loop.
    void entriesOfEarlierRunsGoEntriesOfThisRunStay() {
        const QString stale = GnomeHotkeyBackend::entryPath(QStringLiteral("browseFinderWindows"));
        const QString launch = GnomeHotkeyBackend::entryPath(QStringLiteral("launchBrindlequay"));
        setEntryList({stale, kUserEntry});
        setEntryKey(stale, "binding", "<Alt>f");
        {
            auto backend = create();
            backend->bind(QStringLiteral("launchBrindlequay"), kCtrlAltK);
            QTRY_COMPARE(entryList(), (QStringList{kUserEntry, launch}));
            QCOMPARE(entryKey(stale, "binding"), QString());
        }
        // The shortcut starts the program when it is not running: quitting keeps it.
        QCOMPARE(entryList(), (QStringList{kUserEntry, launch}));
    }

    // problemChanged fires once when the problem appears and once more when a free combination
    // clears it.
    void gnomesOwnBindingIsAProblem() {
        auto backend = create();
        QSignalSpy changed(backend.get(), &HotkeyBackend::problemChanged);
        backend->bind(QStringLiteral("launchBrindlequay"), kSuperSpace);
        QCOMPARE(changed.size(), 1);
        const auto problem = backend->problem(QStringLiteral("launchBrindlequay"));
        QVERIFY(problem);
        QCOMPARE(problem->kind, HotkeyProblem::Kind::UsedByDesktop);
        QCOMPARE(problem->desktop, QStringLiteral("GNOME"));
        // The schema's own title for switch-input-source.
        QCOMPARE(problem->binding, QStringLiteral("Switch input source"));

        // A combination GNOME leaves free works.
        backend->bind(QStringLiteral("launchBrindlequay"), kCtrlAltK);
        QCOMPARE(backend->problem(QStringLiteral("launchBrindlequay")), std::nullopt);
        QCOMPARE(changed.size(), 2);
    }

    // A row from the window manager's bindings, one from the shell's and one from media keys must
    // count as taken; a free combination and the user's own custom entry must not.
    void desktopBindings_data() {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("taken");
        QTest::newRow("wm: Alt+Tab") << 48 << quint64(KeyEvent::Option) << true;
        QTest::newRow("shell: Super+V") << int(KeyEvent::V) << quint64(KeyEvent::Control) << true;
        QTest::newRow("media keys: Super+L")
            << int(KeyEvent::L) << quint64(KeyEvent::Control) << true;
        QTest::newRow("free: Ctrl+Alt+K")
            << int(KeyEvent::K) << quint64(KeyEvent::Command | KeyEvent::Option) << false;
        // The user's own custom shortcuts are theirs to arrange.
        QTest::newRow("user's custom: Ctrl+Alt+T")
            << int(KeyEvent::T) << quint64(KeyEvent::Command | KeyEvent::Option) << false;
    }
    // desktopBinding is called without a backend instance, and the test checks only whether it
    // found a binding.
    void desktopBindings() {
        QFETCH(int, keyCode);
        QFETCH(quint64, flags);
        QFETCH(bool, taken);
        QCOMPARE(GnomeHotkeyBackend::desktopBinding(Shortcut{quint16(keyCode), flags}).has_value(),
                 taken);
    }
};

QTEST_MAIN(TestGnomeHotkeys)
#include "GnomeHotkeysTest.moc"
