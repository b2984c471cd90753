/*
 * Drives the X11 hotkey backend and the global hotkey service against a live X server, pressing
 * keys with xdotool and watching for the backend's activated signal or a handler call. Each test
 * function gets a fresh backend from init and loses it in cleanup, while one extra xcb connection
 * opened in initTestCase stays open for the whole run. The shortcuts are written with KeyEvent's
 * modifier names, and the tests press super+space for Control+Space and ctrl+alt+k for
 * Command+Option+K. capturedStdout lets the last test compare what the service prints.
 */
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/X11HotkeyBackend.h"
#include "platform/keys/KeyEvent.h"
#include "platform/store/UserDefaults.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace {

// The tests press this combination with xdotool as super+space.
const Shortcut kControlSpace{KeyEvent::Space, KeyEvent::Control};
// Pressed as ctrl+alt+k; the last test also has a second client hold it first.
const Shortcut kCommandOptionK{KeyEvent::K, KeyEvent::Command | KeyEvent::Option};

// QProcess::execute blocks until xdotool exits, so the key events have been sent before this
// returns; the exit status is ignored.
void press(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// What `work` prints on standard output.
template <typename Work> QString capturedStdout(Work work) {
    QTemporaryFile file;
    // With no temporary file, `work` is not run at all and the result is empty.
    if (!file.open())
        return {};
    // Flushes stdio's buffer first so text printed before `work` does not land in the file.
    fflush(stdout);
    // A duplicate of the real standard output, kept so it can be put back afterwards.
    const int saved = dup(STDOUT_FILENO);
    // From here descriptor 1 writes into the temporary file, catching printf and anything else
    // that writes to that descriptor.
    dup2(file.handle(), STDOUT_FILENO);
    work();
    // Flushed again before restoring, or output still buffered from `work` would go to the real
    // standard output.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The shared descriptor's position is past what was written, so the file is rewound before
    // reading.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Qt Test runs initTestCase and cleanupTestCase once around the whole run, and init and cleanup
// around each test function.
class TestX11Hotkeys : public QObject {
    Q_OBJECT

    std::unique_ptr<X11HotkeyBackend> backend;
    // Keeps the server from resetting (and refusing clients for a moment) whenever the
    // backend under test disconnects.
    xcb_connection_t* keepAlive = nullptr;

private slots:
    void initTestCase() {
        // A QSKIP in initTestCase skips every test function in the class.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under tests/support/with-display.sh)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
        keepAlive = xcb_connect(nullptr, nullptr);
    }

    void cleanupTestCase() {
        if (keepAlive)
            xcb_disconnect(keepAlive);
    }

    void init() {
        // A fresh backend for each test, so no grab is carried over from the one before.
        backend = X11HotkeyBackend::create();
        QVERIFY(backend);
    }

    // Dropping the backend disconnects it, releasing whatever the test grabbed.
    void cleanup() { backend.reset(); }

    void grabbedKeyIsReportedWithAndWithoutLocks() {
        backend->bind(QStringLiteral("launch"), kControlSpace);
        QSignalSpy activated(backend.get(), &HotkeyBackend::activated);

        // The first press, with no lock on, checks the plain grab before the lock variants below.
        press(QStringLiteral("super+space"));
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.takeFirst().at(0).toString(), QStringLiteral("launch"));

        // Num Lock and Caps Lock each add a modifier bit to X key events, so a grab on the exact
        // modifiers alone would not match while either is on.
        for (const QString& lock : {QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}) {
            press(lock);
            press(QStringLiteral("super+space"));
            const bool seen = activated.wait(10000);
            press(lock); // back off, whatever happened
            // The verdict comes after the lock is pressed again, so a failure does not leave the
            // lock on for later tests.
            QVERIFY2(seen, qPrintable(lock));
            QCOMPARE(activated.takeFirst().at(0).toString(), QStringLiteral("launch"));
        }
    }

    void pressWhileOurOwnWindowHasFocus() {
        // Other Qt platforms, such as offscreen, have no X window of the program's to take focus.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the program's own windows on X");
        QWindow window;
        window.resize(200, 100);
        window.show();
        window.requestActivate();
        // The grab must still report while the keyboard focus is in a window of this very process.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        backend->bind(QStringLiteral("launch"), kControlSpace);
        QSignalSpy activated(backend.get(), &HotkeyBackend::activated);
        press(QStringLiteral("super+space"));
        QVERIFY(activated.wait(10000));
    }

    void changedShortcutReleasesTheOldOne() {
        backend->bind(QStringLiteral("launch"), kControlSpace);
        // Binding the same name again replaces its combination, and the new one reports no
        // problem.
        backend->bind(QStringLiteral("launch"), kCommandOptionK);
        QCOMPARE(backend->problem(QStringLiteral("launch")), std::nullopt);
        QSignalSpy activated(backend.get(), &HotkeyBackend::activated);
        // The old combination is pressed first, so if it still fired, its event would arrive
        // before the new one's.
        press(QStringLiteral("super+space"));
        press(QStringLiteral("ctrl+alt+k"));
        QVERIFY(activated.wait(10000));
        QTest::qWait(200); // let a stray event for the old combination arrive, if any
        QCOMPARE(activated.size(), 1);

        // Binding nullopt removes the name's shortcut; the new combination must then go
        // unreported.
        backend->bind(QStringLiteral("launch"), std::nullopt);
        press(QStringLiteral("ctrl+alt+k"));
        QTest::qWait(300);
        QCOMPARE(activated.size(), 1);
    }

    void combinationHeldElsewhereIsReportedOnce() {
        // Another client (its own connection) holds the combination first.
        auto holder = X11HotkeyBackend::create(qEnvironmentVariable("DISPLAY"));
        QVERIFY(holder);
        // Held first, so the service's grab of the same combination below fails.
        holder->bind(QStringLiteral("theirs"), kCommandOptionK);

        const QString launch = QStringLiteral("launchBrindlequay");
        // Clears whatever the store holds under this name's key, so the service starts from the
        // combination registered below.
        UserDefaults::standard().remove(GlobalHotkeyService::storageKey(launch));
        GlobalHotkeyService service(UserDefaults::standard(), X11HotkeyBackend::create());
        service.registerName(launch, kCommandOptionK);
        int pressed = 0;
        // The report is printed when the handler is attached, so onKeyDown runs inside the
        // capture.
        const QString first =
            capturedStdout([&] { service.onKeyDown(launch, nullptr, [&] { ++pressed; }); });
        QCOMPARE(first, QStringLiteral("Ctrl+Alt+K (\"Open Brindlequay\") is already taken by "
                                       "another program — record another shortcut in Settings → "
                                       "General\n"));
        // The problem is also kept on the service, of kind TakenByProgram with its other fields
        // empty.
        QCOMPARE(service.problem(launch),
                 (HotkeyProblem{HotkeyProblem::Kind::TakenByProgram, {}, {}}));

        // A recorder listening and done again: the same news is not printed twice.
        const QString again = capturedStdout([&] {
            service.setPaused(true);
            service.setPaused(false);
        });
        // The grab is retried and fails again, yet the same report is not printed a second time.
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QVERIFY(service.problem(launch));

        // Once the other program lets go, the combination can be ours.
        holder.reset();
        // With the holder's connection gone, the pause and resume cycle grabs again, now
        // successfully.
        service.setPaused(true);
        service.setPaused(false);
        QCOMPARE(service.problem(launch), std::nullopt);
        press(QStringLiteral("ctrl+alt+k"));
        // Polls for up to ten seconds, so the handler's call can arrive through the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(pressed, 1, 10000);
    }
};

// Generates main, creating the application object that the QWindow test and platformName need.
QTEST_MAIN(TestX11Hotkeys)
#include "X11HotkeysTest.moc"
