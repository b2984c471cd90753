/*
 * Tests KeyboardMonitor, the shared object that sees key presses before the focused widget and
 * passes each through a focused handler and then an app-level handler. A handler returns the event
 * to pass it on, another event to replace it, or nothing to consume it, and what the monitor
 * finally returns is what reaches the focused widget. Because the monitor is shared, init and
 * cleanup reset it around every test, and each test registers handlers that live on its own stack.
 * The routing rows call handleEvent directly; the other tests send presses through a real window,
 * a nested widget, a menu, or views carrying KeyboardHandlingViewModifier.
 */
#include "ui/KeyboardMonitor.h"
#include "ui/KeyboardHandlingViewModifier.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// unset means no handler of that level is registered; the other three say what a handler does with
// a key.
enum class Answer { unset, consume, pass, replace };

// Distinct letters show which level produced a result: a is the press itself, b comes from the
// focused handler, c from the app handler.
const KeyEvent kA{KeyEvent::A, 0, QStringLiteral("a")};
const KeyEvent kFocusedReplacement{KeyEvent::B, 0, QStringLiteral("b")};
const KeyEvent kAppReplacement{KeyEvent::C, 0, QStringLiteral("c")};

// Focused handler for the tests: it records each event it is given in seen and answers as its
// Answer says, where unset and pass both hand the event on unchanged.
struct Handler : KeyboardHandling {
    explicit Handler(QString name, Answer answer = Answer::pass)
        : name(std::move(name)), answer(answer) {}
    QString id() const override { return name; }
    std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) override {
        seen.append(event);
        switch (answer) {
        case Answer::consume:
            return std::nullopt;
        case Answer::replace:
            return kFocusedReplacement;
        default:
            return event;
        }
    }
    QString name;
    Answer answer;
    QList<KeyEvent> seen;
};

// A view that handles keys, as the launcher's screens do.
class HandlingView : public QWidget, public KeyboardHandling {
public:
    // The modifier attached here registers the view with the monitor when focus enters it, which
    // focusRegistrationFollowsTheFocusedView checks.
    HandlingView(QString name, QWidget* parent) : QWidget(parent), name(std::move(name)) {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        new KeyboardHandlingViewModifier(this, this);
    }
    QString id() const override { return name; }
    std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) override { return event; }
    QString name;
    QLineEdit* edit;
};

// A text field that notes every key it is given.
class RecordingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<int> keys;

protected:
    // Records before handing on to QLineEdit, so a test can count how often a key arrived as well
    // as read what was typed.
    void keyPressEvent(QKeyEvent* event) override {
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

// Returns the shared monitor to running, unpaused and with no handlers, so a handler that lived on
// a finished test's stack is never called afterwards.
void resetMonitor() {
    KeyboardMonitor& m = KeyboardMonitor::shared();
    m.isMonitoringPaused = false;
    m.setFocusedHandler(nullptr);
    m.appLevelHandler = nullptr;
    // Also undoes any stopMonitoring a test left behind; a repeated start installs no second
    // monitor, as startingTwiceInstallsOneMonitor checks.
    m.startMonitoring();
}

// Gives the monitor's result as a comparable string: the characters of the event passed on, or
// <consumed> when it returns nothing.
QString describe(const std::optional<KeyEvent>& e) {
    return e ? e->characters : QStringLiteral("<consumed>");
}

} // namespace

class TestKeyboardMonitor : public QObject {
    Q_OBJECT
private slots:
    void init() { resetMonitor(); }
    void cleanup() { resetMonitor(); }

    // Each slot with a _data partner runs once per row of that partner.
    void routing_data();
    void routing();
    void clearFocusedHandlerOnlyForTheRegisteredView_data();
    void clearFocusedHandlerOnlyForTheRegisteredView();
    void windowDeliveryIsRoutedOnce_data();
    void windowDeliveryIsRoutedOnce();
    void pressSentToAWidgetIsRoutedOnceWhileItPropagates();
    void keysOutsideTheTableReachBothHandlersAndArePassedOn_data();
    void keysOutsideTheTableReachBothHandlersAndArePassedOn();
    void releasesAndLoneModifiersAreNeverSeen();
    void startingTwiceInstallsOneMonitor();
    void openMenuKeepsItsKeys();
    void focusRegistrationFollowsTheFocusedView();
};

void TestKeyboardMonitor::routing_data() {
    // Each row gives whether monitoring is paused, what the focused and app handlers do (unset
    // meaning none is registered), what handleEvent returns and which handlers were called.
    QTest::addColumn<bool>("paused");
    QTest::addColumn<Answer>("focused");
    QTest::addColumn<Answer>("app");
    QTest::addColumn<QString>("delivered");
    QTest::addColumn<bool>("focusedCalled");
    QTest::addColumn<bool>("appCalled");

    // clang-format off
    QTest::newRow("paused: nobody asked")             << true  << Answer::consume << Answer::replace << "a" << false << false;
    QTest::newRow("no handlers")                      << false << Answer::unset   << Answer::unset   << "a" << false << false;
    // A key the focused handler consumes stops there, and the app handler is never asked.
    QTest::newRow("focused consumes, app not asked")  << false << Answer::consume << Answer::replace << "<consumed>" << true << false;
    QTest::newRow("focused passes, no app handler")   << false << Answer::pass    << Answer::unset   << "a" << true  << false;
    QTest::newRow("focused replaces, no app handler") << false << Answer::replace << Answer::unset   << "b" << true  << false;
    // An app handler that returns nothing does not consume: the key the focused handler passed on
    // is still delivered.
    QTest::newRow("focused passes, app has nothing")  << false << Answer::pass    << Answer::consume << "a" << true  << true;
    QTest::newRow("focused replaces, app has nothing")<< false << Answer::replace << Answer::consume << "b" << true  << true;
    QTest::newRow("focused passes, app replaces")     << false << Answer::pass    << Answer::replace << "c" << true  << true;
    QTest::newRow("only app, which has nothing")      << false << Answer::unset   << Answer::consume << "a" << false << true;
    QTest::newRow("only app, which replaces")         << false << Answer::unset   << Answer::replace << "c" << false << true;
    // clang-format on
}

void TestKeyboardMonitor::routing() {
    QFETCH(bool, paused);
    QFETCH(Answer, focused);
    QFETCH(Answer, app);
    QFETCH(QString, delivered);
    QFETCH(bool, focusedCalled);
    QFETCH(bool, appCalled);

    KeyboardMonitor& monitor = KeyboardMonitor::shared();
    // A paused monitor returns the event untouched without calling either handler.
    monitor.isMonitoringPaused = paused;
    Handler handler(QStringLiteral("FileSearchView"), focused);
    if (focused != Answer::unset)
        monitor.setFocusedHandler(&handler);
    QList<KeyEvent> appSeen;
    if (app != Answer::unset)
        monitor.appLevelHandler = [&](const KeyEvent& e) -> std::optional<KeyEvent> {
            appSeen.append(e);
            return app == Answer::replace ? std::optional(kAppReplacement) : std::nullopt;
        };

    QCOMPARE(describe(monitor.handleEvent(kA)), delivered);
    QCOMPARE(!handler.seen.isEmpty(), focusedCalled);
    QCOMPARE(!appSeen.isEmpty(), appCalled);
    // The app-level handler sees what the focused handler passed on.
    if (appCalled && focused == Answer::replace)
        QCOMPARE(appSeen.first().characters, QStringLiteral("b"));
}

void TestKeyboardMonitor::clearFocusedHandlerOnlyForTheRegisteredView_data() {
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("clearedId");
    QTest::addColumn<bool>("stillRegistered");
    QTest::newRow("same id") << true << "FileBrowserView" << false;
    QTest::newRow("other id") << true << "FileSearchView" << true;
    // The id must match exactly, case included; any other id leaves the registered handler in
    // place.
    QTest::newRow("case differs") << true << "filebrowserview" << true;
    // Clearing with nothing registered leaves nothing registered.
    QTest::newRow("nothing registered") << false << "FileBrowserView" << false;
}

void TestKeyboardMonitor::clearFocusedHandlerOnlyForTheRegisteredView() {
    QFETCH(bool, registered);
    QFETCH(QString, clearedId);
    QFETCH(bool, stillRegistered);
    Handler handler(QStringLiteral("FileBrowserView"));
    KeyboardMonitor& monitor = KeyboardMonitor::shared();
    if (registered)
        monitor.setFocusedHandler(&handler);
    monitor.clearFocusedHandler(clearedId);
    QCOMPARE(monitor.focusedHandler() == &handler, stillRegistered);
}

void TestKeyboardMonitor::windowDeliveryIsRoutedOnce_data() {
    QTest::addColumn<bool>("paused");
    QTest::addColumn<Answer>("focused");
    QTest::addColumn<QString>("typed");
    QTest::newRow("passed on") << false << Answer::pass << "a";
    QTest::newRow("consumed") << false << Answer::consume << "";
    QTest::newRow("replaced") << false << Answer::replace << "b";
    QTest::newRow("paused") << true << Answer::consume << "a";
}

// Presses as the window system delivers them: through the window to the focus widget.
void TestKeyboardMonitor::windowDeliveryIsRoutedOnce() {
    QFETCH(bool, paused);
    QFETCH(Answer, focused);
    QFETCH(QString, typed);

    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    KeyboardMonitor& monitor = KeyboardMonitor::shared();
    monitor.isMonitoringPaused = paused;
    Handler handler(QStringLiteral("FileSearchView"), focused);
    monitor.setFocusedHandler(&handler);
    // keyClick on the window handle takes the window system's route, so the press passes the
    // monitor on its way to the line edit.
    QTest::keyClick(window.windowHandle(), Qt::Key_A);

    // Consumed types nothing, replaced types b, and a paused monitor lets the original a through.
    QCOMPARE(edit->text(), typed);
    // One call while running: the press is not routed a second time as it moves from the window to
    // the widget.
    QCOMPARE(handler.seen.size(), paused ? 0 : 1);
}

void TestKeyboardMonitor::pressSentToAWidgetIsRoutedOnceWhileItPropagates() {
    QWidget window;
    // An ignored key passes up through the intermediate parent to the window, and the handler must
    // still see it only once.
    auto* inner = new QWidget(new QWidget(&window)); // ignores keys: they go up to the window
    inner->setFocusPolicy(Qt::StrongFocus);
    window.show();
    Handler handler(QStringLiteral("FileBrowserView"));
    KeyboardMonitor::shared().setFocusedHandler(&handler);

    QTest::keyClick(inner, Qt::Key_Down);
    QCOMPARE(handler.seen.size(), 1);
    // Qt's Key_Down arrives as the monitor's own DownArrow code.
    QCOMPARE(handler.seen.first().keyCode, quint16(KeyEvent::DownArrow));
}

void TestKeyboardMonitor::keysOutsideTheTableReachBothHandlersAndArePassedOn_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Qt names a letter of any script by its upper-case code point.
    QTest::newRow("é") << int(Qt::Key_Eacute) << "é" << Qt::KeyboardModifiers();
    QTest::newRow("Ü") << int(Qt::Key_Udiaeresis) << "Ü"
                       << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("ß") << int(Qt::Key_ssharp) << "ß" << Qt::KeyboardModifiers();
    QTest::newRow("Cyrillic ж") << 0x416 << "ж" << Qt::KeyboardModifiers();
    QTest::newRow("Greek λ") << 0x39B << "λ" << Qt::KeyboardModifiers();
    QTest::newRow("Arabic-Indic digit three") << 0x663 << "٣" << Qt::KeyboardModifiers();
    // Keys with no text: they still have to reach both handlers, with empty characters.
    QTest::newRow("Insert") << int(Qt::Key_Insert) << "" << Qt::KeyboardModifiers();
    QTest::newRow("F13") << int(Qt::Key_F13) << "" << Qt::KeyboardModifiers();
    QTest::newRow("Shift-F20") << int(Qt::Key_F20) << ""
                               << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << "" << Qt::KeyboardModifiers();
    QTest::newRow("play") << int(Qt::Key_MediaPlay) << "" << Qt::KeyboardModifiers();
    QTest::newRow("unknown to Qt") << int(Qt::Key_unknown) << "" << Qt::KeyboardModifiers();
}

// Such a key has no code of the table, so no handler's key table takes it: both see it,
// with its characters, pass it on, and the focused field gets it.
void TestKeyboardMonitor::keysOutsideTheTableReachBothHandlersAndArePassedOn() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QWidget window;
    auto* edit = new RecordingEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    KeyboardMonitor& monitor = KeyboardMonitor::shared();
    Handler handler(QStringLiteral("FileBrowserView"));
    monitor.setFocusedHandler(&handler);
    QList<KeyEvent> appSeen;
    monitor.appLevelHandler = [&](const KeyEvent& e) -> std::optional<KeyEvent> {
        appSeen.append(e);
        return std::nullopt;
    };

    // sendKeyEvent lets the row set the text and modifiers exactly; only a press is sent.
    QTest::sendKeyEvent(QTest::Press, window.windowHandle(), Qt::Key(key), text, modifiers);

    QCOMPARE(handler.seen.size(), 1);
    QCOMPARE(appSeen.size(), 1);
    for (const KeyEvent& seen : {handler.seen.first(), appSeen.first()}) {
        // Both handlers get the key as Unmapped, with its characters and modifiers carried over,
        // so they can still act on the text.
        QCOMPARE(seen.keyCode, quint16(KeyEvent::Unmapped));
        QCOMPARE(seen.characters, text);
        QCOMPARE(seen.modifiers(), KeyEvent::flagsForQtModifiers(modifiers));
    }
    // Passed on by both handlers, the press reaches the field once with its own Qt key and types
    // its text.
    QCOMPARE(edit->keys.count(key), 1);
    QCOMPARE(edit->text(), text);
}

void TestKeyboardMonitor::releasesAndLoneModifiersAreNeverSeen() {
    QWidget window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Handler handler(QStringLiteral("FileSearchView"));
    KeyboardMonitor::shared().setFocusedHandler(&handler);

    // A release, a lone Shift or Control, and the other modifier and lock keys are all kept from
    // the handler.
    QTest::keyRelease(window.windowHandle(), Qt::Key_A);
    QTest::keyPress(window.windowHandle(), Qt::Key_Shift);
    QTest::keyPress(window.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    for (const Qt::Key key : {Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr, Qt::Key_Super_L,
                              Qt::Key_CapsLock, Qt::Key_NumLock})
        QTest::sendKeyEvent(QTest::Press, window.windowHandle(), key, QString(), Qt::NoModifier);
    QVERIFY(handler.seen.isEmpty());

    // A letter with Control does reach the handler, with the Command flag as its only modifier.
    QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(handler.seen.size(), 1);
    QCOMPARE(handler.seen.first().modifiers(), quint64(KeyEvent::Command));
}

void TestKeyboardMonitor::startingTwiceInstallsOneMonitor() {
    QWidget window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    KeyboardMonitor& monitor = KeyboardMonitor::shared();
    // A second start must not add a second monitor, or each press would reach the app handler
    // twice.
    monitor.startMonitoring();
    monitor.startMonitoring();
    int calls = 0;
    monitor.appLevelHandler = [&](const KeyEvent&) -> std::optional<KeyEvent> {
        ++calls;
        return std::nullopt;
    };
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    QCOMPARE(calls, 1);

    // After stopping, presses no longer reach the handlers; cleanup's reset starts the monitor
    // again for the next test.
    monitor.stopMonitoring();
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    QCOMPARE(calls, 1);
}

void TestKeyboardMonitor::openMenuKeepsItsKeys() {
    QWidget window;
    window.show();
    // This handler consumes every key, so an entry the menu still triggers by keys shows that an
    // open menu keeps its keys from the monitor.
    Handler handler(QStringLiteral("FileSearchView"), Answer::consume);
    KeyboardMonitor::shared().setFocusedHandler(&handler);
    QMenu menu;
    QAction* entry = menu.addAction(QStringLiteral("Entry"));
    menu.popup(QPoint(0, 0));
    QTRY_VERIFY(menu.isVisible());
    QSignalSpy triggered(entry, &QAction::triggered);

    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    QCOMPARE(triggered.size(), 1);
    QVERIFY(handler.seen.isEmpty());
}

void TestKeyboardMonitor::focusRegistrationFollowsTheFocusedView() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* search = new HandlingView(QStringLiteral("FileSearchView"), &window);
    auto* browser = new HandlingView(QStringLiteral("FileBrowserView"), &window);
    layout->addWidget(search);
    layout->addWidget(browser);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    KeyboardMonitor& monitor = KeyboardMonitor::shared();

    search->edit->setFocus();
    // Focus entering a view's field registers that view, replacing whichever view was registered
    // before.
    QCOMPARE(monitor.focusedHandler(), static_cast<KeyboardHandling*>(search));
    browser->edit->setFocus();
    QCOMPARE(monitor.focusedHandler(), static_cast<KeyboardHandling*>(browser));

    // A view that goes away while another is registered leaves it in place...
    search->hide();
    QCOMPARE(monitor.focusedHandler(), static_cast<KeyboardHandling*>(browser));
    // ...and the registered view withdraws itself when it goes.
    delete browser;
    // Afterwards the monitor holds no handler at all; the hidden search view does not take the
    // place of the deleted one.
    QCOMPARE(monitor.focusedHandler(), nullptr);
}

// QTEST_MAIN creates the application the window tests need, and the .moc include supplies the
// meta-object code for the slots declared here.
QTEST_MAIN(TestKeyboardMonitor)
#include "KeyboardMonitorTest.moc"
