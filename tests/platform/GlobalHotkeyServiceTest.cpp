/*
 * Tests GlobalHotkeyService, which keeps one shortcut per registered name in UserDefaults, passes
 * bindings to a HotkeyBackend and runs handlers when the backend reports an activation.
 * FakeBackend records every bind call, emits activated on press, and answers problem queries from
 * a table that a test fills. The tests show the order the service needs: registerName sets a
 * default, then onKeyDown attaches a handler, and only then is the name bound. After that,
 * setShortcut, setPaused and the destruction of the handler's context re-bind or release it.
 * Problems reach observers through problemChanged and are printed once on standard output.
 */
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/keys/KeyEvent.h"
#include "platform/store/UserDefaults.h"
#include "support/StdoutCapture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Records what the service asks of the desktop and lets a test press a hotkey.
class FakeBackend : public HotkeyBackend {
public:
    // Every bind call, in order; a nullopt shortcut is a release, and the tests read last() as the
    // current grab.
    QList<QPair<QString, std::optional<Shortcut>>> binds;
    void bind(const QString& name, std::optional<Shortcut> shortcut) override {
        binds.append({name, shortcut});
    }
    // Emits the activated signal the service reacts to, as if the desktop saw the keys.
    void press(const QString& name) { emit activated(name); }

    QHash<QString, HotkeyProblem> problems;
    // Names without an entry report no problem.
    std::optional<HotkeyProblem> problem(const QString& name) const override {
        return problems.contains(name) ? std::optional(problems.value(name)) : std::nullopt;
    }
};

// The expected texts print this combination as Super+Space: the Control flag is shown as Super.
const Shortcut kControlSpace{KeyEvent::Space, KeyEvent::Control};
const Shortcut kCommandShiftK{KeyEvent::K, KeyEvent::Command | KeyEvent::Shift};

} // namespace

// Lets HotkeyProblem serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(HotkeyProblem)

class TestGlobalHotkeyService : public QObject {
    Q_OBJECT

    UserDefaults& defaults = UserDefaults::standard();

private slots:
    // UserDefaults::standard() is shared by every slot and every service, so shortcuts stored by
    // an earlier slot are removed before each one.
    void init() {
        defaults.remove(GlobalHotkeyService::storageKey(QStringLiteral("launch")));
        defaults.remove(GlobalHotkeyService::storageKey(QStringLiteral("other")));
    }

    // A null backend is accepted; storage works without any desktop binding.
    void storagePerName() {
        GlobalHotkeyService service(defaults, nullptr);
        service.registerName(QStringLiteral("launch"), kControlSpace);
        service.registerName(QStringLiteral("other"), std::nullopt);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kControlSpace);
        QCOMPARE(service.shortcut(QStringLiteral("other")), std::nullopt);
        // A name that was never registered has no shortcut.
        QCOMPARE(service.shortcut(QStringLiteral("unknown")), std::nullopt);

        // A second registration does not replace the first default.
        service.registerName(QStringLiteral("launch"), kCommandShiftK);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kControlSpace);

        QSignalSpy changed(&service, &GlobalHotkeyService::shortcutChanged);
        service.setShortcut(QStringLiteral("launch"), kCommandShiftK);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kCommandShiftK);
        QCOMPARE(service.shortcut(QStringLiteral("other")), std::nullopt);
        // One change gives one signal, whose first argument is the changed name.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("launch"));

        {
            // Another service over the same defaults reads the recorded shortcut.
            GlobalHotkeyService fresh(defaults, nullptr);
            fresh.registerName(QStringLiteral("launch"), kControlSpace);
            QCOMPARE(fresh.shortcut(QStringLiteral("launch")), kCommandShiftK);
        }

        // Cleared stays cleared, also for a new instance: the default does not return.
        service.setShortcut(QStringLiteral("launch"), std::nullopt);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), std::nullopt);
        // A cleared shortcut is stored, not just removed: the fresh service sees nothing although
        // it registers a default.
        GlobalHotkeyService fresh(defaults, nullptr);
        fresh.registerName(QStringLiteral("launch"), kControlSpace);
        QCOMPARE(fresh.shortcut(QStringLiteral("launch")), std::nullopt);
    }

    // Stored values are JSON objects with a numeric keyCode and modifierFlags. Each row breaks
    // that: invalid JSON, a string and an array in place of numbers, 70000, which does not fit in
    // 16 bits, a negative code, and a bare array.
    void damagedStorageFallsBackToTheDefault_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not json") << QByteArray("{{{");
        QTest::newRow("wrong types") << QByteArray(R"({"keyCode":"space","modifierFlags":[]})");
        QTest::newRow("out of range") << QByteArray(R"({"keyCode":70000,"modifierFlags":1})");
        QTest::newRow("negative") << QByteArray(R"({"keyCode":-1,"modifierFlags":0})");
        QTest::newRow("array") << QByteArray("[49, 262144]");
    }
    // The bytes are stored before the service exists, so registerName must read them, reject them
    // and keep the default.
    void damagedStorageFallsBackToTheDefault() {
        QFETCH(QByteArray, stored);
        defaults.setData(GlobalHotkeyService::storageKey(QStringLiteral("launch")), stored);
        GlobalHotkeyService service(defaults, nullptr);
        service.registerName(QStringLiteral("launch"), kControlSpace);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kControlSpace);
    }

    // Registering only records the shortcut; the desktop is asked to grab it once a handler is
    // attached.
    void bindsOnlyWhatHasAHandler() {
        auto owned = std::make_unique<FakeBackend>();
        FakeBackend* backend = owned.get();
        GlobalHotkeyService service(defaults, std::move(owned));
        service.registerName(QStringLiteral("launch"), kControlSpace);
        QVERIFY(backend->binds.isEmpty()); // no handler, no grab

        int pressed = 0;
        QObject context;
        service.onKeyDown(QStringLiteral("launch"), &context, [&] { ++pressed; });
        // Attaching the handler binds at once with the stored shortcut.
        QCOMPARE(backend->binds.size(), 1);
        QCOMPARE(backend->binds.last().second, kControlSpace);

        backend->press(QStringLiteral("launch"));
        // A press for a name with no handler is ignored, so the count stays at 1.
        backend->press(QStringLiteral("other"));
        QCOMPARE(pressed, 1);

        // A change re-binds; clearing releases.
        service.setShortcut(QStringLiteral("launch"), kCommandShiftK);
        QCOMPARE(backend->binds.last().second, kCommandShiftK);
        service.setShortcut(QStringLiteral("launch"), std::nullopt);
        QCOMPARE(backend->binds.last().second, std::nullopt);
        // Clearing a shortcut that is already cleared must not send a second release.
        const auto count = backend->binds.size();
        service.setShortcut(QStringLiteral("launch"), std::nullopt);
        QCOMPARE(backend->binds.size(), count); // nothing new to tell the desktop

        // Pausing releases, resuming binds again.
        service.setShortcut(QStringLiteral("launch"), kControlSpace);
        service.setPaused(true);
        QCOMPARE(backend->binds.last().second, std::nullopt);
        service.setPaused(false);
        QCOMPARE(backend->binds.last().second, kControlSpace);
    }

    // Counting problemChanged: binding without a backend (1), pausing (2), resuming (3), clearing
    // (4). Each step changes whether a problem exists.
    void problemOnlyWhileBound() {
        // Without a backend a name that would be bound cannot work, and says so.
        GlobalHotkeyService service(defaults, nullptr);
        service.registerName(QStringLiteral("launch"), kControlSpace);
        QCOMPARE(service.problem(QStringLiteral("launch")), std::nullopt); // no handler yet
        QSignalSpy changed(&service, &GlobalHotkeyService::problemChanged);
        service.onKeyDown(QStringLiteral("launch"), nullptr, [] {});
        QCOMPARE(service.problem(QStringLiteral("launch")),
                 (HotkeyProblem{HotkeyProblem::Kind::NoBackend, {}, {}}));
        QCOMPARE(changed.size(), 1);

        service.setPaused(true); // a recorder listens: nothing bound, nothing to report
        QCOMPARE(service.problem(QStringLiteral("launch")), std::nullopt);
        service.setPaused(false);
        service.setShortcut(QStringLiteral("launch"), std::nullopt);
        QCOMPARE(service.problem(QStringLiteral("launch")), std::nullopt);
        QCOMPARE(changed.size(), 4); // bound, paused, resumed, cleared
    }

    // The service relays the backend's problemChanged and answers problem() with the backend's
    // value.
    void backendProblemReachesObservers() {
        auto owned = std::make_unique<FakeBackend>();
        FakeBackend* backend = owned.get();
        GlobalHotkeyService service(defaults, std::move(owned));
        service.registerName(QStringLiteral("launch"), kControlSpace);
        service.onKeyDown(QStringLiteral("launch"), nullptr, [] {});
        QSignalSpy changed(&service, &GlobalHotkeyService::problemChanged);
        const HotkeyProblem taken{HotkeyProblem::Kind::UsedByDesktop, QStringLiteral("GNOME"),
                                  QStringLiteral("Switch input source")};
        backend->problems.insert(QStringLiteral("launch"), taken);
        emit backend->problemChanged(QStringLiteral("launch"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(service.problem(QStringLiteral("launch")), taken);
    }

    // Rows pair each problem kind with the exact line printed for the launch name bound to
    // kControlSpace. The Declined line embeds the running program's path, so it is built at run
    // time.
    void problemPrintedOnceInTheRecordersWords_data() {
        QTest::addColumn<HotkeyProblem>("problem");
        QTest::addColumn<QString>("line");
        QTest::newRow("GNOME's own binding")
            << HotkeyProblem{HotkeyProblem::Kind::UsedByDesktop, QStringLiteral("GNOME"),
                             QStringLiteral("Switch input source")}
            << "Super+Space (\"Open Brindlequay\") is used by GNOME for \"Switch input source\" — "
               "record another shortcut in Settings → General\n";
        QTest::newRow("another program's grab")
            << HotkeyProblem{HotkeyProblem::Kind::TakenByProgram, {}, {}}
            << "Super+Space (\"Open Brindlequay\") is already taken by another program — record "
               "another shortcut in Settings → General\n";
        QTest::newRow("the portal's refusal")
            << HotkeyProblem{HotkeyProblem::Kind::Declined, {}, {}}
            << "Super+Space (\"Open Brindlequay\"): the desktop declined the global hotkeys — "
               "bind the command \"" +
                   QCoreApplication::applicationFilePath() +
                   "\" to Super+Space in the desktop's keyboard settings\n";
    }
    // text() gives the line without its newline, hence chopped(1). The capture must hold exactly
    // one line, although pausing, resuming and a second problemChanged tell the service about the
    // same problem again.
    void problemPrintedOnceInTheRecordersWords() {
        QFETCH(HotkeyProblem, problem);
        QFETCH(QString, line);
        const QString launch = QStringLiteral("launchBrindlequay");
        defaults.remove(GlobalHotkeyService::storageKey(launch));
        auto owned = std::make_unique<FakeBackend>();
        FakeBackend* backend = owned.get();
        GlobalHotkeyService service(defaults, std::move(owned));
        service.registerName(launch, kControlSpace);
        service.onKeyDown(launch, nullptr, [] {});

        StdoutCapture out;
        backend->problems.insert(launch, problem);
        emit backend->problemChanged(launch);
        QCOMPARE(service.problem(launch)->text(launch, kControlSpace), line.chopped(1));
        // Told again (a recorder listened, the desktop re-read its settings): no new line.
        service.setPaused(true);
        service.setPaused(false);
        emit backend->problemChanged(launch);
        QCOMPARE(out.text(), line);
    }

    // nameUsing(shortcut, name) returns another handled name that already uses the shortcut,
    // skipping the given name, or an empty string when there is none.
    void oneCombinationStartsOneHotkey() {
        const QString launch = QStringLiteral("launchBrindlequay");
        const QString windows = QStringLiteral("browseFinderWindows");
        defaults.remove(GlobalHotkeyService::storageKey(launch));
        defaults.remove(GlobalHotkeyService::storageKey(windows));
        auto owned = std::make_unique<FakeBackend>();
        FakeBackend* backend = owned.get();
        GlobalHotkeyService service(defaults, std::move(owned));
        service.registerName(launch, kControlSpace);
        service.registerName(windows, std::nullopt);
        service.onKeyDown(launch, nullptr, [] {});
        service.onKeyDown(windows, nullptr, [] {});
        QCOMPARE(service.nameUsing(kControlSpace, windows), launch);
        QCOMPARE(service.nameUsing(kControlSpace, launch), QString());

        // Stored by an earlier version: the first name keeps it, the other one says so.
        StdoutCapture out;
        // windows asks for the combination launch holds: it stays unbound, gets a UsedByHotkey
        // problem naming launch's title, and one line is printed.
        service.setShortcut(windows, kControlSpace);
        // Collects only the windows entries from the bind log.
        const auto windowsBinds = [&] {
            QList<std::optional<Shortcut>> binds;
            for (const auto& [name, shortcut] : std::as_const(backend->binds))
                if (name == windows)
                    binds << shortcut;
            return binds;
        };
        QVERIFY(windowsBinds().isEmpty()); // the desktop never sees it twice
        QCOMPARE(service.problem(windows),
                 (HotkeyProblem{
                     HotkeyProblem::Kind::UsedByHotkey, {}, QStringLiteral("Open Brindlequay")}));
        QCOMPARE(service.problem(launch), std::nullopt);
        QCOMPARE(out.text(),
                 QStringLiteral("Super+Space (\"Brindlequay: File Manager Windows\") is "
                                "already used by \"Open Brindlequay\" — record another "
                                "shortcut in Settings → General\n"));

        // The first lets go: the second takes the combination.
        service.setShortcut(launch, kCommandShiftK);
        // Once launch moves to another combination, windows is bound with exactly one call and its
        // problem clears.
        QCOMPARE(windowsBinds(), (QList<std::optional<Shortcut>>{kControlSpace}));
        QCOMPARE(service.problem(windows), std::nullopt);
    }

    // The handler is tied to a context that is destroyed before the press, so the press runs
    // nothing.
    void handlerEndsWithItsContext() {
        auto owned = std::make_unique<FakeBackend>();
        FakeBackend* backend = owned.get();
        GlobalHotkeyService service(defaults, std::move(owned));
        service.registerName(QStringLiteral("launch"), kControlSpace);
        int pressed = 0;
        {
            QObject context;
            service.onKeyDown(QStringLiteral("launch"), &context, [&] { ++pressed; });
        }
        backend->press(QStringLiteral("launch"));
        QCOMPARE(pressed, 0);
        // The release may come through the event loop, so QTRY_COMPARE processes events until the
        // comparison holds or times out.
        QTRY_COMPARE(backend->binds.last().second, std::nullopt); // released for other programs
    }
};

QTEST_MAIN(TestGlobalHotkeyService)
#include "GlobalHotkeyServiceTest.moc"
