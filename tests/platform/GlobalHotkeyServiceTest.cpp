#include "platform/GlobalHotkeyService.h"
#include "platform/KeyEvent.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Records what the service asks of the desktop and lets a test press a hotkey.
class FakeBackend : public HotkeyBackend {
public:
    QList<QPair<QString, std::optional<Shortcut>>> binds;
    void bind(const QString& name, std::optional<Shortcut> shortcut) override {
        binds.append({name, shortcut});
    }
    void press(const QString& name) { emit activated(name); }

    QHash<QString, HotkeyProblem> problems;
    std::optional<HotkeyProblem> problem(const QString& name) const override {
        return problems.contains(name) ? std::optional(problems.value(name)) : std::nullopt;
    }
};

const Shortcut kControlSpace{KeyEvent::Space, KeyEvent::Control};
const Shortcut kCommandShiftK{KeyEvent::K, KeyEvent::Command | KeyEvent::Shift};

} // namespace

class TestGlobalHotkeyService : public QObject {
    Q_OBJECT

    UserDefaults& defaults = UserDefaults::standard();

private slots:
    void init() {
        defaults.remove(GlobalHotkeyService::storageKey(QStringLiteral("launch")));
        defaults.remove(GlobalHotkeyService::storageKey(QStringLiteral("other")));
    }

    void storagePerName() {
        GlobalHotkeyService service(defaults, nullptr);
        service.registerName(QStringLiteral("launch"), kControlSpace);
        service.registerName(QStringLiteral("other"), std::nullopt);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kControlSpace);
        QCOMPARE(service.shortcut(QStringLiteral("other")), std::nullopt);
        QCOMPARE(service.shortcut(QStringLiteral("unknown")), std::nullopt);

        // A second registration does not replace the first default.
        service.registerName(QStringLiteral("launch"), kCommandShiftK);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kControlSpace);

        QSignalSpy changed(&service, &GlobalHotkeyService::shortcutChanged);
        service.setShortcut(QStringLiteral("launch"), kCommandShiftK);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kCommandShiftK);
        QCOMPARE(service.shortcut(QStringLiteral("other")), std::nullopt);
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
        GlobalHotkeyService fresh(defaults, nullptr);
        fresh.registerName(QStringLiteral("launch"), kControlSpace);
        QCOMPARE(fresh.shortcut(QStringLiteral("launch")), std::nullopt);
    }

    void damagedStorageFallsBackToTheDefault_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not json") << QByteArray("{{{");
        QTest::newRow("wrong types") << QByteArray(R"({"keyCode":"space","modifierFlags":[]})");
        QTest::newRow("out of range") << QByteArray(R"({"keyCode":70000,"modifierFlags":1})");
        QTest::newRow("negative") << QByteArray(R"({"keyCode":-1,"modifierFlags":0})");
        QTest::newRow("array") << QByteArray("[49, 262144]");
    }
    void damagedStorageFallsBackToTheDefault() {
        QFETCH(QByteArray, stored);
        defaults.setData(GlobalHotkeyService::storageKey(QStringLiteral("launch")), stored);
        GlobalHotkeyService service(defaults, nullptr);
        service.registerName(QStringLiteral("launch"), kControlSpace);
        QCOMPARE(service.shortcut(QStringLiteral("launch")), kControlSpace);
    }

    void bindsOnlyWhatHasAHandler() {
        auto owned = std::make_unique<FakeBackend>();
        FakeBackend* backend = owned.get();
        GlobalHotkeyService service(defaults, std::move(owned));
        service.registerName(QStringLiteral("launch"), kControlSpace);
        QVERIFY(backend->binds.isEmpty()); // no handler, no grab

        int pressed = 0;
        QObject context;
        service.onKeyDown(QStringLiteral("launch"), &context, [&] { ++pressed; });
        QCOMPARE(backend->binds.size(), 1);
        QCOMPARE(backend->binds.last().second, kControlSpace);

        backend->press(QStringLiteral("launch"));
        backend->press(QStringLiteral("other"));
        QCOMPARE(pressed, 1);

        // A change re-binds; clearing releases.
        service.setShortcut(QStringLiteral("launch"), kCommandShiftK);
        QCOMPARE(backend->binds.last().second, kCommandShiftK);
        service.setShortcut(QStringLiteral("launch"), std::nullopt);
        QCOMPARE(backend->binds.last().second, std::nullopt);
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
        QTRY_COMPARE(backend->binds.last().second, std::nullopt); // released for other programs
    }
};

QTEST_MAIN(TestGlobalHotkeyService)
#include "GlobalHotkeyServiceTest.moc"
