#include "shell/BrindlequayApp.h"
#include "core/AppSettings.h"
#include "platform/GlobalHotkeyService.h"
#include "platform/HotkeyNames.h"
#include "platform/KeyEvent.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsScene.h"
#include "settings/SettingsWindow.h"
#include "shell/BrindlequayAppDelegate.h"
#include "shell/FloatingPanel.h"

#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QStringList visibleEntries(QMenu& menu) {
    QStringList entries;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        QString line = action->isSeparator() ? QStringLiteral("---") : action->text();
        if (!action->shortcut().isEmpty())
            line += QLatin1Char(' ') + action->shortcut().toString(QKeySequence::PortableText);
        entries << line;
    }
    return entries;
}

} // namespace

class TestBrindlequayApp : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { UserDefaults::standard().remove(QStringLiteral("appSettings")); }

    void menuHasEveryEntryInOrder();
    void clearedLaunchHotkeyLeavesOpenWithoutShortcut();
    void menuEntriesOpenTheirTargetsAtOnce();
    void trayIconFollowsShowMenuBarIcon();
    void reopenShowsThePanelAtOnce();
    void finderHotkeysPostOnlyOnceThePanelListens_data();
    void finderHotkeysPostOnlyOnceThePanelListens();
};

void TestBrindlequayApp::menuHasEveryEntryInOrder() {
    BrindlequayApp app;
    // Control-Space is Meta+Space in Qt's terms.
    const QStringList expected{"Open Brindlequay Meta+Space",
                               "---",
                               "Settings Ctrl+,",
                               "---",
                               "Version " BQ_VERSION " (" BQ_BUILD_NUMBER ")",
                               "Check for Updates",
                               "About Brindlequay",
                               "---",
                               "Quit Ctrl+Q"};
    QCOMPARE(visibleEntries(app.menu()), expected);
    QVERIFY(!entry(app.menu(), expected[4])->isEnabled()); // the version is only shown
}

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
    QVERIFY(posted.contains(QVariantList{FloatingPanel::didBecomeKeyNotification}));

    entry(app.menu(), QStringLiteral("About Brindlequay"))->trigger();
    auto* window = qobject_cast<SettingsWindow*>(SettingsScene::window());
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->selectedTab(), SettingsTab::about);

    entry(app.menu(), QStringLiteral("Settings"))->trigger();
    QCOMPARE(window->selectedTab(), SettingsTab::general);
    QCOMPARE(app.appDelegate().settings().selectedSettingsTab(), SettingsTab::general);
}

void TestBrindlequayApp::trayIconFollowsShowMenuBarIcon() {
    BrindlequayApp app;
    QVERIFY(app.trayIcon().isVisible());
    QCOMPARE(app.trayIcon().contextMenu(), &app.menu());

    // Written by the settings window through its own settings object.
    AppSettings elsewhere;
    elsewhere.setShowMenuBarIcon(false);
    QVERIFY(!app.trayIcon().isVisible());
    elsewhere.setShowMenuBarIcon(true);
    QVERIFY(app.trayIcon().isVisible());

    // A damaged record reads as the default, which shows the item.
    elsewhere.setShowMenuBarIcon(false);
    UserDefaults::standard().setData(QStringLiteral("appSettings"), "[]");
    QVERIFY(app.trayIcon().isVisible());
}

void TestBrindlequayApp::reopenShowsThePanelAtOnce() {
    BrindlequayApp app;
    app.reopen();
    FloatingPanel& panel = app.appDelegate().launcher();
    QVERIFY(panel.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&panel));
}

void TestBrindlequayApp::finderHotkeysPostOnlyOnceThePanelListens_data() {
    QTest::addColumn<QString>("notification");
    QTest::newRow("selected files") << BrindlequayApp::selectedFilesFromFinderNotification;
    QTest::newRow("Finder windows") << BrindlequayApp::browseFinderWindowsNotification;
}

void TestBrindlequayApp::finderHotkeysPostOnlyOnceThePanelListens() {
    QFETCH(QString, notification);
    BrindlequayApp app;
    bool panelExistedAtPost = false;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        notification, &context, [&] { panelExistedAtPost = app.appDelegate().hasLauncher(); });

    if (notification == BrindlequayApp::selectedFilesFromFinderNotification)
        app.onLoadSelectedFilesFromFinder();
    else
        app.onBrowseFinderWindows();
    QVERIFY(panelExistedAtPost);
    // The panel itself comes up after the hotkey delay.
    QVERIFY(!app.appDelegate().launcher().isVisible());
    QTRY_VERIFY(app.appDelegate().launcher().isVisible());
}

QTEST_MAIN(TestBrindlequayApp)
#include "BrindlequayAppTest.moc"
