/*
 * Tests TrayHostWatcher against both kinds of tray host. One is a StatusNotifierWatcher played by
 * FakeStatusNotifierWatcher on a private session bus; the other is an XEmbed tray made by taking
 * the _NET_SYSTEM_TRAY_S0 selection on a separate X connection. The test functions run in
 * declaration order and share m_tray. Once startXEmbedTray takes the selection it is held until
 * cleanupTestCase, so every test that needs no XEmbed tray must come before
 * xembedTrayStartingLater, and xembedTrayThereAtStart relies on it.
 */
#include "shell/TrayHostWatcher.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

// Runs on an X server of its own, with Qt on it (xcb), and on a private session bus.
class TestTrayHostWatcher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statusNotifierHostCountsOnceItRegisters();
    void statusNotifierWatcherWithAHostAtStart();
    void statusNotifierWatcherRestarting();
    void missingHostSaidOnceUntilOneComes();
    void xembedTrayStartingLater();
    void xembedTrayThereAtStart();
    void cleanupTestCase();

private:
    // Delivers what the bus sent this process before now.
    static void syncWithBus();
    // Takes the tray selection on a connection of the test's own, as a tray does, and
    // announces it to the root window's listeners.
    void startXEmbedTray();

    std::unique_ptr<PrivateSessionBus> m_bus;
    xcb_connection_t* m_tray = nullptr;
};

void TestTrayHostWatcher::initTestCase() {
    // The XEmbed checks need an X server, so the run fails at once under any other Qt platform.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(m_bus->isRunning());
    // The private bus becomes the session bus before any watcher connects to it.
    m_bus->makeSessionBus();
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestTrayHostWatcher::cleanupTestCase() {
    if (m_tray)
        xcb_disconnect(m_tray);
}

void TestTrayHostWatcher::syncWithBus() {
    // A blocking call to the bus daemon gets its reply only after the messages the daemon sent
    // earlier, so the event processing that follows delivers those messages; the service name
    // queried and the result do not matter.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("x.y"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void TestTrayHostWatcher::statusNotifierHostCountsOnceItRegisters() {
    TrayHostWatcher watcher;
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    FakeStatusNotifierWatcher sni(m_bus->address());
    QVERIFY(sni.start(false));
    // A watcher without a host is no tray: Qt would make no item for it.
    syncWithBus();
    // A second round covers messages the watcher only sent, or got replies to, during the first
    // round.
    syncWithBus();
    QVERIFY(!watcher.hasHost());
    QCOMPARE(appeared.size(), 0);

    // Only a registered host turns the fake watcher into a tray, which must emit hostAppeared.
    sni.registerHost();
    QVERIFY(appeared.wait());
    QVERIFY(watcher.hasHost());
}

void TestTrayHostWatcher::statusNotifierWatcherWithAHostAtStart() {
    FakeStatusNotifierWatcher sni(m_bus->address());
    QVERIFY(sni.start(true));
    TrayHostWatcher watcher;
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    QVERIFY(appeared.wait());
    QVERIFY(watcher.hasHost());
}

void TestTrayHostWatcher::statusNotifierWatcherRestarting() {
    FakeStatusNotifierWatcher sni(m_bus->address());
    QVERIFY(sni.start(true));
    TrayHostWatcher watcher;
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    QVERIFY(appeared.wait());

    // Stopping the fake watcher must clear hasHost; starting it again with a host must emit
    // hostAppeared a second time.
    sni.stop();
    QTRY_VERIFY(!watcher.hasHost());
    QVERIFY(sni.start(true));
    QTRY_COMPARE(appeared.size(), 2);
    QVERIFY(watcher.hasHost());
}

void TestTrayHostWatcher::missingHostSaidOnceUntilOneComes() {
    QVERIFY(!m_tray); // no XEmbed tray yet: the tests that start one come later
    TrayHostWatcher watcher;
    QSignalSpy missing(&watcher, &TrayHostWatcher::hostMissing);
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    // With no host of either kind, hostMissing comes once; a watcher without a host keeps the
    // count at 1, and only losing the host that appeared emits it again, making 2.
    QVERIFY(missing.wait());
    FakeStatusNotifierWatcher sni(m_bus->address());
    QVERIFY(sni.start(false)); // a watcher without a host is still no tray
    syncWithBus();
    syncWithBus();
    QCOMPARE(missing.size(), 1);

    sni.registerHost();
    QVERIFY(appeared.wait());
    QCOMPARE(missing.size(), 1);
    sni.stop();
    QTRY_COMPARE(missing.size(), 2);
}

void TestTrayHostWatcher::startXEmbedTray() {
    // A connection separate from Qt's own, so the tray acts like another program on the same
    // display.
    m_tray = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    QVERIFY(!xcb_connection_has_error(m_tray));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_tray)).data;
    const xcb_window_t window = xcb_generate_id(m_tray);
    // A 1x1 input-only window that is never mapped exists only to own the selection.
    xcb_create_window(m_tray, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto atom = [this](const char* name) {
        // Interns the atom with a blocking round trip and frees the reply with free, as xcb
        // replies require.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_tray, xcb_intern_atom(m_tray, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply->atom;
        free(reply);
        return value;
    };
    const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(m_tray, window, selection, XCB_CURRENT_TIME);

    // The MANAGER client message carries the time, the selection atom and the owner window, and
    // goes to the root window for clients that listen there with StructureNotify.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window;
    xcb_send_event(m_tray, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    // Flushing sends the queued requests now; otherwise the watcher would wait for a message the
    // server never received.
    xcb_flush(m_tray);
}

void TestTrayHostWatcher::xembedTrayStartingLater() {
    TrayHostWatcher watcher;
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    QVERIFY(!watcher.hasHost());
    startXEmbedTray();
    QVERIFY(appeared.wait());
    QVERIFY(watcher.hasHost());
}

void TestTrayHostWatcher::xembedTrayThereAtStart() {
    // Without a fresh signal, the watcher must find the running tray when it is constructed.
    QVERIFY(m_tray); // left running by the test before
    TrayHostWatcher watcher;
    QVERIFY(watcher.hasHost());
}

QTEST_MAIN(TestTrayHostWatcher)
#include "TrayHostWatcherTest.moc"
