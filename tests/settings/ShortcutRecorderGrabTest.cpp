// The recorder on a real X server, where the desktop (or another program) holds
// combinations with passive grabs of its own: while it listens, every key reaches it.
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/X11HotkeyBackend.h"
#include "platform/keys/KeyEvent.h"
#include "platform/store/UserDefaults.h"
#include "settings/ShortcutRecorder.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Hotkey name the service registers and the recorder edits; init removes its stored value so each
// test starts from the default given to registerName.
const QString kLaunch = QStringLiteral("launchBrindlequay");
const Shortcut kSuperE{KeyEvent::E, KeyEvent::Control};

// Sends the keys through the X server with xdotool, so passive grabs see them as a real keyboard
// would; QTest key events reach only Qt widgets. QProcess::execute blocks until the tool exits.
void press(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

} // namespace

// Runs only on the xcb platform with xdotool installed. A second X11 backend plays the other
// program that holds Super+E.
class TestShortcutRecorderGrab : public QObject {
    Q_OBJECT

    // The desktop's own shortcut daemon, as xfsettingsd holds Super+E on Xfce.
    std::unique_ptr<X11HotkeyBackend> desktop;
    std::unique_ptr<GlobalHotkeyService> service;
    // Parent of the recorder and the line edit, so destroying it also destroys both raw pointers
    // below.
    std::unique_ptr<QWidget> window;
    ShortcutRecorder* recorder = nullptr;
    QLineEdit* elsewhere = nullptr;
    QPushButton* field = nullptr;

    // Whether the desktop's grab gets Super+E now.
    bool desktopGetsSuperE() {
        // True if the desktop backend reports the combination within 10 s, which means no one else
        // has the keyboard now.
        QSignalSpy activated(desktop.get(), &HotkeyBackend::activated);
        press(QStringLiteral("super+e"));
        return activated.wait(10000);
    }

private slots:
    // The desktop backend is made once on DISPLAY and bound for the whole run, so its grab is in
    // place before every test.
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
        desktop = X11HotkeyBackend::create(qEnvironmentVariable("DISPLAY"));
        QVERIFY(desktop);
        desktop->bind(QStringLiteral("launch-terminal"), kSuperE);
    }

    void init() {
        UserDefaults::standard().remove(GlobalHotkeyService::storageKey(kLaunch));
        service = std::make_unique<GlobalHotkeyService>(UserDefaults::standard(),
                                                        X11HotkeyBackend::create());
        service->registerName(kLaunch, Shortcut{KeyEvent::Space, KeyEvent::Control});
        // A do-nothing handler; these tests watch where keys go, not what the hotkey runs.
        service->onKeyDown(kLaunch, nullptr, [] {});
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        recorder = new ShortcutRecorder(kLaunch, *service, window.get());
        elsewhere = new QLineEdit(window.get());
        column->addWidget(recorder);
        column->addWidget(elsewhere);
        window->show();
        window->activateWindow();
        // The window must be active so the click focuses the field and keys go to it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        field = recorder->findChild<QPushButton*>();
        QVERIFY(field);
    }

    // The recorder was built on *service, so the window holding it goes first.
    void cleanup() {
        window.reset();
        service.reset();
    }

    void combinationTheDesktopHoldsIsRecordedAndSaidTaken() {
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        press(QStringLiteral("super+e"));
        // xdotool's keys arrive through the event loop, so the recorder stops only after a few
        // turns of it; this polls for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->isRecording(), 10000);
        QCOMPARE(service->shortcut(kLaunch), kSuperE);
        QCOMPARE(recorder->problemText(),
                 QStringLiteral("Super+E (\"Open Brindlequay\") is already taken by another "
                                "program — record another shortcut in Settings → General"));
        // Recorded, the keyboard is the desktop's again.
        QVERIFY(desktopGetsSuperE());
    }

    // Both ways out of recording must give the keyboard back, and neither may store anything.
    void keyboardReleasedOnEscapeAndFocusLoss() {
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        press(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->isRecording(), 10000);
        QVERIFY(desktopGetsSuperE());

        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        // Focus moves at once, so recording has already stopped on the next line without waiting.
        elsewhere->setFocus(Qt::MouseFocusReason);
        QVERIFY(!recorder->isRecording());
        QVERIFY(desktopGetsSuperE());
        QCOMPARE(service->shortcut(kLaunch), (Shortcut{KeyEvent::Space, KeyEvent::Control}));
    }
};

QTEST_MAIN(TestShortcutRecorderGrab)
#include "ShortcutRecorderGrabTest.moc"
