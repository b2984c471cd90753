/*
 * Drives SettingsButton against a real SettingsWindow. Before each test, init declares how
 * SettingsScene builds the window, using the test's own AppSettings and FileAccessManager. Each
 * test then clicks a button, triggers a menu action or switches a tab. It checks the tab that
 * AppSettings stores, read back as JSON under "appSettings" in UserDefaults, and the tab the
 * window shows. cleanup removes the factory and the stored JSON so the next test does not read a
 * tab stored by the one before.
 */
#include "settings/SettingsButton.h"
#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/TrayStatus.h"
#include "platform/Installed.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/store/UserDefaults.h"
#include "settings/SettingsScene.h"
#include "settings/SettingsWindow.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>

// Registers SettingsTab with the meta-type system so it can be a data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(SettingsTab)

class TestSettingsButton : public QObject {
    Q_OBJECT
    Installed<GlobalHotkeyService> m_installedHotkeys{UserDefaults::standard(), nullptr,
                                                      HotkeyNames::withDefaults()};
    Installed<TrayStatus> m_installedTrayStatus;
private slots:
    void init() {
        // Runs before every test function; the lambda captures this, so each window SettingsScene
        // builds shares the test's settings object and file access manager.
        SettingsScene::declare(
            [this] { return new SettingsWindow(*settings, fileAccessManager, nullptr); });
    }
    void cleanup() {
        // An empty function leaves SettingsScene with no way to build a window until the next init
        // declares one.
        SettingsScene::declare({});
        UserDefaults::standard().remove(QStringLiteral("appSettings"));
    }

    void clickStoresTheTabAndOpensTheWindowThere_data();
    void clickStoresTheTabAndOpensTheWindowThere();
    void openWindowSwitchesToTheButtonsTabAndComesForward();
    void menuEntryActsLikeTheButton();
    void iconOnlyButtonNeverShowsItsLabel();
    void choosingATabInTheWindowStoresIt();
    void storedTabWithoutAPageOpensGeneral_data();
    void storedTabWithoutAPageOpensGeneral();

private:
    // qobject_cast yields null when the scene has no window or it is not a SettingsWindow, so
    // callers must check before use where that can happen.
    SettingsWindow* window() const {
        return qobject_cast<SettingsWindow*>(SettingsScene::window());
    }
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>();
    FileAccessManager fileAccessManager;
};

void TestSettingsButton::clickStoresTheTabAndOpensTheWindowThere_data() {
    QTest::addColumn<SettingsTab>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("storedValue");
    // The last column is the integer the tab takes in the stored JSON, which differs from its
    // position in the tab widget: About stores 5 and Home Screen 6, while their tabs are at
    // indexes 5 and 4.
    QTest::newRow("General") << SettingsTab::general << "General" << 0;
    QTest::newRow("About") << SettingsTab::about << "About" << 5;
    QTest::newRow("Home Screen") << SettingsTab::homeScreen << "Home Screen" << 6;
}

void TestSettingsButton::clickStoresTheTabAndOpensTheWindowThere() {
    QFETCH(SettingsTab, tab);
    QFETCH(QString, title);
    QFETCH(int, storedValue);
    // Starts from a different stored tab, so the check below only passes if the click itself
    // rewrote the stored value.
    settings->setSelectedSettingsTab(SettingsTab::search); // last chosen elsewhere

    SettingsButton button(*settings, QStringLiteral("Open"), false, tab);
    QTest::mouseClick(&button, Qt::LeftButton);

    // Dereferences the stored data directly, so the click must have written "appSettings"; for the
    // About row the JSON must contain "selectedSettingsTab":5, and on failure the whole JSON is
    // printed.
    const QByteArray stored = *UserDefaults::standard().data(QStringLiteral("appSettings"));
    QVERIFY2(
        stored.contains(QStringLiteral("\"selectedSettingsTab\":%1").arg(storedValue).toUtf8()),
        stored.constData());
    QVERIFY(window() && window()->isVisible());
    QCOMPARE(window()->selectedTab(), tab);
    QCOMPARE(window()->tabWidget()->tabText(window()->tabWidget()->currentIndex()), title);
}

void TestSettingsButton::openWindowSwitchesToTheButtonsTabAndComesForward() {
    SettingsButton search(*settings, QStringLiteral("Search"), false, SettingsTab::search);
    search.openSettings();
    QCOMPARE(window()->selectedTab(), SettingsTab::search);
    SettingsWindow* opened = window();

    // Another window takes activation first, so the final wait proves that the click brought the
    // settings window forward again.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

    SettingsButton gear(*settings, QStringLiteral("Settings"), true, SettingsTab::general);
    QTest::mouseClick(&gear, Qt::LeftButton);
    // Comparing pointers shows the click reused the open window rather than building a second one.
    QCOMPARE(window(), opened); // the same window, not a second one
    QCOMPARE(window()->selectedTab(), SettingsTab::general);
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

void TestSettingsButton::menuEntryActsLikeTheButton() {
    QMenu menu;
    // The returned action carries the given text, and triggering it must both store the tab and
    // open the window on it, as a click does.
    QAction* about = SettingsButton::addToMenu(menu, *settings, QStringLiteral("About Brindlequay"),
                                               SettingsTab::about);
    QCOMPARE(about->text(), QStringLiteral("About Brindlequay"));
    about->trigger();
    QCOMPARE(settings->selectedSettingsTab(), SettingsTab::about);
    QCOMPARE(window()->selectedTab(), SettingsTab::about);
}

void TestSettingsButton::iconOnlyButtonNeverShowsItsLabel() {
    SettingsButton gear(*settings, QStringLiteral("Settings"), true, SettingsTab::general);
    // With the icon-only flag the label must not appear as text, yet the icon-or-text check below
    // keeps the button from being blank.
    QVERIFY(!gear.text().contains(QStringLiteral("Settings")));
    QVERIFY(!gear.icon().isNull() || !gear.text().isEmpty()); // but shows something
    SettingsButton labelled(*settings, QStringLiteral("Settings & more"), false,
                            SettingsTab::general);
    QCOMPARE(labelled.text(), QStringLiteral("Settings & more"));
}

void TestSettingsButton::choosingATabInTheWindowStoresIt() {
    SettingsButton::openSettings(*settings, SettingsTab::general);
    QTabWidget* tabs = window()->tabWidget();
    QStringList titles;
    // Reads the titles in widget order, which fixes the indexes used below: Home Screen is index
    // 4.
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, (QStringList{"General", "Search", "Search filters", "File System",
                                  "Home Screen", "About"}));

    // Switching tabs in the widget alone must update the stored tab, with no button involved.
    tabs->setCurrentIndex(4);
    QCOMPARE(settings->selectedSettingsTab(), SettingsTab::homeScreen);
    // Reopening shows the last chosen tab.
    window()->close();
    // Opening again after close must read the stored choice and show Home Screen.
    SettingsScene::open();
    QCOMPARE(window()->selectedTab(), SettingsTab::homeScreen);
}

void TestSettingsButton::storedTabWithoutAPageOpensGeneral_data() {
    QTest::addColumn<int>("value");
    // 4 and 7 are stored values with no page; both must fall back to General.
    QTest::newRow("4") << 4;
    QTest::newRow("7") << 7;
}

void TestSettingsButton::storedTabWithoutAPageOpensGeneral() {
    QFETCH(int, value);
    // Writes raw JSON straight into UserDefaults, bypassing AppSettings, with other keys present
    // so only the tab value is out of range.
    UserDefaults::standard().setData(
        QStringLiteral("appSettings"),
        QStringLiteral(R"({"showMenuBarIcon":true,"onboarding":5,"selectedSettingsTab":%1})")
            .arg(value)
            .toUtf8());
    SettingsScene::open();
    QCOMPARE(window()->selectedTab(), SettingsTab::general);
}

QTEST_MAIN(TestSettingsButton)
#include "SettingsButtonTest.moc"
