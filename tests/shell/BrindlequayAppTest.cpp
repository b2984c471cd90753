/*
 * Tests the application shell through BrindlequayApp. Its tray menu must list its entries in order
 * with their shortcut texts, and each drawn row must belong to its own action. Each entry must
 * open its target at once. The tray icon appears when a status-notifier host comes up on the
 * test's private session bus, and it follows the show-menu-bar-icon setting. Launch requests work
 * at start and while running. The file-manager notifications are posted only once the panel
 * exists. The helpers at the top read the menu as drawn, and cleanup removes the appSettings
 * record so no test sees another's settings.
 */
#include "shell/BrindlequayApp.h"
#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "launcher/LauncherView.h"
#include "platform/NotificationCenter.h"
#include "platform/TestHttpServer.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/keys/KeyEvent.h"
#include "platform/store/UserDefaults.h"
#include "platform/updates/Updater.h"
#include "settings/SettingsScene.h"
#include "settings/SettingsWindow.h"
#include "shell/BrindlequayAppDelegate.h"
#include "shell/FloatingPanel.h"
#include "shell/TrayMenu.h"
#include "shell/updates/UpdateStatusManager.h"
#include "shell/updates/UpdaterController.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/PrivateSessionBus.h"
#include "support/StdoutCapture.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidgetAction>

namespace {

// Returns the first action whose text matches exactly, or nullptr. Callers dereference the result,
// so the text must exist.
QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Each visible entry as drawn, its shortcut after a space.
QStringList visibleEntries(TrayMenu& menu) {
    // Separators become "---". Text comes from TrayMenu::shownText with tabs turned into spaces,
    // so a shortcut shown after a tab reads as in "Quit Ctrl+Q".
    QStringList entries;
    for (QAction* action : menu.actions()) {
        if (action->isVisible())
            entries << (action->isSeparator() ? QStringLiteral("---")
                                              : menu.shownText(action).replace('\t', ' '));
    }
    return entries;
}

QStringList rowTexts(const QList<QAction*>& rows) {
    QStringList texts;
    for (QAction* action : rows)
        texts << action->text();
    return texts;
}

// The rows a user sees: the visible entries that take up room, top to bottom.
QList<QAction*> visibleRows(QMenu& menu) {
    // Actions with empty geometry are left out: they are visible but have no room in the laid-out
    // menu.
    QList<QAction*> rows;
    for (QAction* action : menu.actions())
        if (action->isVisible() && !action->isSeparator() && !menu.actionGeometry(action).isEmpty())
            rows << action;
    return rows;
}

// What is drawn in the menu besides its own rows: every row widget on screen covers
// exactly a shown row of its own action, and every text in it is that row's text. A
// widget left over from a hidden action fails both.
void verifyRowWidgets(QMenu& menu) {
    // Only direct children are checked. Hidden ones and separate top-level windows are skipped
    // because they draw nothing inside the menu.
    for (QWidget* widget : menu.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!widget->isVisibleTo(&menu) || widget->isWindow())
            continue;
        // The action under the widget's centre must be a visible QWidgetAction; the widget's
        // object name is the failure message.
        auto* action = qobject_cast<QWidgetAction*>(menu.actionAt(widget->geometry().center()));
        QVERIFY2(action && action->isVisible(), qPrintable(widget->objectName()));
        QCOMPARE(widget->geometry(), menu.actionGeometry(action));
        for (QLabel* label : widget->findChildren<QLabel*>())
            if (label->isVisibleTo(&menu) && !label->text().isEmpty())
                QCOMPARE(label->text(), action->text());
    }
}

void popUp(QMenu& menu) {
    // Waits until the menu is exposed, so actionGeometry and childAt describe what is on screen.
    menu.popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
}

// Clicks the centre of a row as the user would: on whatever widget is drawn there.
void clickRow(QMenu& menu, QAction* row) {
    // childAt returns the innermost widget at the centre, and the point is mapped into its
    // coordinates. Rows the menu draws itself have no child there, so the menu gets the click.
    const QPoint centre = menu.actionGeometry(row).center();
    QWidget* target = menu.childAt(centre);
    if (!target)
        target = &menu;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&menu, centre));
}

// Sets the state of the shared UpdateStatusManager, which outlives each app. The version is only a
// placeholder item. The QTRY waits until updateAvailable reports the requested state.
void setUpdateWaiting(bool waiting) {
    UpdateStatusManager& status = UpdateStatusManager::shared();
    if (waiting) {
        AppcastItem update;
        update.displayVersion = QStringLiteral("2.0");
        status.markUpdateAvailable(update);
    } else {
        status.clearUpdateAvailable();
    }
    QTRY_COMPARE(status.updateAvailable(), waiting);
}

} // namespace

class TestBrindlequayApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Each test that writes app settings would otherwise start the next one with them.
    void cleanup() { UserDefaults::standard().remove(QStringLiteral("appSettings")); }

    void menuHasEveryEntryInOrder();
    void everyRowIsItsOwnActionOnScreen_data();
    void everyRowIsItsOwnActionOnScreen();
    void clearedLaunchHotkeyLeavesOpenWithoutShortcut();
    void menuEntriesOpenTheirTargetsAtOnce();
    void trayIconComesWithAHostAndFollowsShowMenuBarIcon();
    void trayClicksOpenTheMenuAtThePointer_data();
    void trayClicksOpenTheMenuAtThePointer();
    void reopenShowsThePanelAtOnce();
    void launchRequestsRunAtStartAndWhileRunning_data();
    void launchRequestsRunAtStartAndWhileRunning();
    void finderHotkeysPostOnlyOnceThePanelListens_data();
    void finderHotkeysPostOnlyOnceThePanelListens();

private:
    // A session bus of the test's own, where a tray host can appear.
    PrivateSessionBus m_bus;
};

// Every later test finds tray hosts on this private bus, not on the user's own.
void TestBrindlequayApp::initTestCase() {
    QVERIFY(m_bus.isRunning());
    m_bus.makeSessionBus();
}

// The launch hotkey's default, KeyEvent::Control+Space, shows as Super+Space. The version line is
// the fifth entry.
void TestBrindlequayApp::menuHasEveryEntryInOrder() {
    BrindlequayApp app;
    // Control-Space: Qt calls the key Meta, the desktop and its keyboards Super.
    const QStringList expected{"Open Brindlequay Super+Space",
                               "---",
                               "Settings Ctrl+,",
                               "---",
                               "Version " BQ_VERSION " (" BQ_BUILD_NUMBER ")",
                               "Check for Updates",
                               "About Brindlequay",
                               "---",
                               "Quit Ctrl+Q"};
    QCOMPARE(visibleEntries(app.menu()), expected);
    // expected[4] is the version line, which is disabled because it is only shown.
    QVERIFY(!entry(app.menu(), expected[4])->isEnabled()); // the version is only shown
}

// The third row relabels the update row back after it was laid out as "Update Available", testing
// that no widget is left over.
void TestBrindlequayApp::everyRowIsItsOwnActionOnScreen_data() {
    QTest::addColumn<bool>("waitingBefore");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("updateRow");
    QTest::newRow("no update") << false << false << QStringLiteral("Check for Updates");
    QTest::newRow("update waiting") << false << true << QStringLiteral("Update Available");
    QTest::newRow("update attended to") << true << false << QStringLiteral("Check for Updates");
}

void TestBrindlequayApp::everyRowIsItsOwnActionOnScreen() {
    QFETCH(bool, waitingBefore);
    QFETCH(bool, waiting);
    QFETCH(QString, updateRow);
    TestHttpServer feed;
    feed.setMode(TestHttpServer::Mode::Silent);
    UserDefaults::standard().setValue(Updater::kFeedUrlKey, feed.url().toString());
    UserDefaults::standard().setValue(Updater::kAutomaticChecksKey, false);

    BrindlequayApp app;
    QMenu& menu = app.menu();
    // The menu was open once in the earlier state, so its rows were laid out for it.
    setUpdateWaiting(waitingBefore);
    popUp(menu);
    menu.hide();
    // The state changes after the menu was laid out, so the second popup must redo the rows.
    setUpdateWaiting(waiting);

    popUp(menu);
    const QStringList expected{QStringLiteral("Open Brindlequay"),
                               QStringLiteral("Settings"),
                               QStringLiteral("Version " BQ_VERSION " (" BQ_BUILD_NUMBER ")"),
                               updateRow,
                               QStringLiteral("About Brindlequay"),
                               QStringLiteral("Quit")};
    QCOMPARE(rowTexts(visibleRows(menu)), expected);
    // Each row's centre must map back to that row, so no row lies on another's space.
    for (QAction* row : visibleRows(menu))
        QCOMPARE(menu.actionAt(menu.actionGeometry(row).center()), row);
    verifyRowWidgets(menu);
    // Clicking rows that are already wrong would only add confusing failures.
    if (QTest::currentTestFailed())
        return;

    // A click on a row's centre triggers that row's action and nothing else.
    QList<QAction*> triggered;
    for (QAction* action : menu.actions())
        connect(action, &QAction::triggered, &menu, [&triggered, action] { triggered << action; });
    for (QAction* row : visibleRows(menu)) {
        // Skips the disabled version row, and Quit, which would end the application.
        if (!row->isEnabled() || row->text() == QLatin1String("Quit"))
            continue;
        triggered.clear();
        // A triggered action closes the menu, so it is opened again before each click.
        popUp(menu);
        clickRow(menu, row);
        QCOMPARE(rowTexts(triggered), QStringList{row->text()});
        QVERIFY(!menu.isVisible());
    }
    // The loop clicked Open and the update row. The update check is still waiting on the silent
    // feed, so another cannot start, and exactly one request arrived.
    QVERIFY(app.appDelegate().launcher().isVisible());
    QVERIFY(!app.appDelegate().updaterController().updater()->canCheckForUpdates());
    QTRY_COMPARE(feed.requests(), 1);
    // Leaves the shared status as later tests expect it.
    setUpdateWaiting(false);
}

// With no shortcut the entry shows its bare text. KeyEvent::Command+Shift+K shows as Ctrl+Shift+K,
// and the entry still opens the launcher after the shortcut is cleared.
void TestBrindlequayApp::clearedLaunchHotkeyLeavesOpenWithoutShortcut() {
    BrindlequayApp app;
    GlobalHotkeyService& hotkeys = GlobalHotkeyService::shared();
    hotkeys.setShortcut(HotkeyNames::launchBrindlequay(), std::nullopt);
    QCOMPARE(visibleEntries(app.menu()).first(), QStringLiteral("Open Brindlequay"));
    hotkeys.setShortcut(HotkeyNames::launchBrindlequay(),
                        Shortcut{KeyEvent::K, KeyEvent::Command | KeyEvent::Shift});
    QCOMPARE(visibleEntries(app.menu()).first(), QStringLiteral("Open Brindlequay Ctrl+Shift+K"));

    hotkeys.setShortcut(HotkeyNames::launchBrindlequay(), std::nullopt);
    entry(app.menu(), QStringLiteral("Open Brindlequay"))->trigger();
    QVERIFY(app.appDelegate().launcher().isVisible());
}

void TestBrindlequayApp::menuEntriesOpenTheirTargetsAtOnce() {
    BrindlequayApp app;
    QSignalSpy posted(&NotificationCenter::defaultCenter(), &NotificationCenter::posted);
    entry(app.menu(), QStringLiteral("Open Brindlequay"))->trigger();
    QVERIFY(app.appDelegate().hasLauncher());
    QVERIFY(app.appDelegate().launcher().isVisible()); // no delay, unlike a hotkey
    // The spy keeps each emission's arguments as a list, so this checks that the become-key
    // notification was posted.
    QVERIFY(posted.contains(QVariantList{FloatingPanel::didBecomeKeyNotification}));

    entry(app.menu(), QStringLiteral("About Brindlequay"))->trigger();
    auto* window = qobject_cast<SettingsWindow*>(SettingsScene::window());
    QVERIFY(window && window->isVisible());
    // About and Settings both use the one settings window and switch its tab. Settings also saves
    // the chosen tab in the app's settings.
    QCOMPARE(window->selectedTab(), SettingsTab::about);

    entry(app.menu(), QStringLiteral("Settings"))->trigger();
    QCOMPARE(window->selectedTab(), SettingsTab::general);
    QCOMPARE(app.appDelegate().settings().selectedSettingsTab(), SettingsTab::general);
}

void TestBrindlequayApp::trayIconComesWithAHostAndFollowsShowMenuBarIcon() {
    BrindlequayApp app;
    // No host has appeared on the private bus yet, so no icon is made.
    QVERIFY(!app.trayIcon()); // no tray host yet
    FakeStatusNotifierWatcher host(m_bus.address());
    QVERIFY(host.start(true));
    QTRY_VERIFY(app.trayIcon());
    QVERIFY(app.trayIcon()->isVisible());
    QCOMPARE(app.trayIcon()->contextMenu(), &app.menu());

    // Written by the settings window through its own settings object.
    AppSettings elsewhere;
    elsewhere.setShowMenuBarIcon(false);
    QVERIFY(!app.trayIcon()->isVisible());
    elsewhere.setShowMenuBarIcon(true);
    QVERIFY(app.trayIcon()->isVisible());

    // A damaged record reads as the default, which shows the item.
    elsewhere.setShowMenuBarIcon(false);
    // The record "[]" cannot be read as settings, so it reads as the defaults, and the icon is
    // shown again.
    UserDefaults::standard().setData(QStringLiteral("appSettings"), "[]");
    QVERIFY(app.trayIcon()->isVisible());

    // Hidden in settings while the host appears: made, but not shown.
    host.stop();
    elsewhere.setShowMenuBarIcon(false);
    // The setting is hidden before this app exists, so the icon it makes when the host appears
    // starts hidden.
    BrindlequayApp later;
    QVERIFY(host.start(true));
    QTRY_VERIFY(later.trayIcon());
    QVERIFY(!later.trayIcon()->isVisible());
}

void TestBrindlequayApp::trayClicksOpenTheMenuAtThePointer_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("right click") << int(QSystemTrayIcon::Context) << true;
    // Left and right clicks open the menu; a middle click does not.
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
}

void TestBrindlequayApp::trayClicksOpenTheMenuAtThePointer() {
    QFETCH(int, reason);
    QFETCH(bool, opens);
    BrindlequayApp app;
    FakeStatusNotifierWatcher host(m_bus.address());
    QVERIFY(host.start(true));
    QTRY_VERIFY(app.trayIcon());

    const QPoint pointer(300, 200);
    QCursor::setPos(pointer);
    // The tray signal is emitted by hand, since nothing here can click the icon.
    emit app.trayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(app.menu().isVisible(), opens);
    if (!opens)
        return;
    QVERIFY(app.menu().windowFlags().testFlag(Qt::Popup));
    // A popup placed with its top-left corner at the cursor.
    QCOMPARE(app.menu().pos(), pointer);

    // A host that has opened it already (an XEmbed icon on a right click) keeps it there.
    QCursor::setPos(pointer + QPoint(50, 50));
    emit app.trayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
    // The menu is already visible, so the second activation leaves it where it was.
    QCOMPARE(app.menu().pos(), pointer);
    // Closed so the popup does not remain on screen after the test.
    app.menu().close();
}

void TestBrindlequayApp::reopenShowsThePanelAtOnce() {
    BrindlequayApp app;
    app.reopen();
    FloatingPanel& panel = app.appDelegate().launcher();
    QVERIFY(panel.isVisible());
    // Unlike a hotkey, reopen shows the panel without delay, and the panel takes activation.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
}

void TestBrindlequayApp::launchRequestsRunAtStartAndWhileRunning_data() {
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("panel"); // else the settings window
    // Six rows: each request is handed to launch at start and to handle while running. The panel
    // column chooses which window must appear.
    for (const bool atStart : {true, false}) {
        const char* when = atStart ? "at start: " : "while running: ";
        QTest::addRow("%ssettings", when) << atStart << QStringList{"--settings"} << false;
        QTest::addRow("%slaunch hotkey", when)
            << atStart << QStringList{"launchBrindlequay"} << true;
        QTest::addRow("%sFinder windows hotkey", when)
            << atStart << QStringList{"browseFinderWindows"} << true;
    }
}

void TestBrindlequayApp::launchRequestsRunAtStartAndWhileRunning() {
    QFETCH(bool, atStart);
    QFETCH(QStringList, arguments);
    QFETCH(bool, panel);
    // With onboarding done, no window opens on its own, so whatever shows comes from the request.
    AppSettings().setOnboarding(OnboardingStep::done); // nothing shows by itself
    const LaunchRequest request =
        *LaunchArguments::parse(QStringList{QStringLiteral("brindlequay")} + arguments).request;

    BrindlequayApp app;
    if (atStart) {
        app.launch(request);
    } else {
        app.launch();
        // Twice the hotkey show delay, so anything a plain launch had scheduled would be on screen
        // by now.
        QTest::qWait(BrindlequayAppDelegate::kShowLauncherDelayMs * 2);
        QVERIFY(!app.appDelegate().hasLauncher() || !app.appDelegate().launcher().isVisible());
        app.handle(request);
    }
    if (panel) {
        QTRY_VERIFY(app.appDelegate().hasLauncher() && app.appDelegate().launcher().isVisible());
        // The windows hotkey also switches the launcher's model to its result type.
        if (request.hotkeyName == HotkeyNames::browseFinderWindows()) {
            auto& view = *static_cast<LauncherView*>(app.appDelegate().launcher().rootView());
            QTRY_COMPARE(view.model().resultType(), ResultType::browseFinderWindows);
        }
    } else {
        QTRY_VERIFY(SettingsScene::window() && SettingsScene::window()->isVisible());
        QCOMPARE(static_cast<SettingsWindow*>(SettingsScene::window())->selectedTab(),
                 SettingsTab::general);
    }
}

void TestBrindlequayApp::finderHotkeysPostOnlyOnceThePanelListens_data() {
    QTest::addColumn<QString>("notification");
    QTest::newRow("selected files") << BrindlequayApp::selectedFilesFromFinderNotification;
    QTest::newRow("Finder windows") << BrindlequayApp::browseFinderWindowsNotification;
}

// The observer records whether the launcher existed at the moment of posting. Its context object
// removes it at the end of the test.
void TestBrindlequayApp::finderHotkeysPostOnlyOnceThePanelListens() {
    QFETCH(QString, notification);
    BrindlequayApp app;
    bool panelExistedAtPost = false;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        notification, &context, [&] { panelExistedAtPost = app.appDelegate().hasLauncher(); });

    // Capture starts before the call, so the bridge's message is caught.
    StdoutCapture out;
    if (notification == BrindlequayApp::selectedFilesFromFinderNotification)
        app.onLoadSelectedFilesFromFinder();
    else
        app.onBrowseFinderWindows();
    QVERIFY(panelExistedAtPost);
    // No file manager answers here: the list comes up empty and the bridge says why, once
    // its read is over (captured output ends at the first look).
    auto& view = *static_cast<LauncherView*>(app.appDelegate().launcher().rootView());
    // The model's "fileManagerRead" child exists while the read is running, so its disappearance
    // means the read is over and the output is complete.
    QTRY_VERIFY(!view.model().findChild<QObject*>(QStringLiteral("fileManagerRead")));
    const QString printed = out.text();
    QVERIFY2(!printed.isEmpty(), "the bridge printed nothing");
    const ResultType type = notification == BrindlequayApp::selectedFilesFromFinderNotification
                                ? ResultType::selectedFilesFromFinder
                                : ResultType::browseFinderWindows;
    QTRY_COMPARE(view.model().resultType(), type);
    // No file manager answers on this bus, so the result is zero items and an empty file list.
    QCOMPARE(view.model().searchStatus(), SearchStatus::results(0));
    QVERIFY(view.model().files().isEmpty());
    // The panel itself comes up after the hotkey delay.
    QVERIFY(!app.appDelegate().launcher().isVisible());
    QTRY_VERIFY(app.appDelegate().launcher().isVisible());
}

QTEST_MAIN(TestBrindlequayApp)
#include "BrindlequayAppTest.moc"
