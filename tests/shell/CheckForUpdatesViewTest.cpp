/*
 * Tests the update section that CheckForUpdatesView::addTo adds to a menu: a disabled version
 * line, a check item that an available update swaps for an "Update Available" item, and an About
 * item. Before every test the updater's feed points at a local TestHttpServer through
 * UserDefaults, so each check that starts shows up as a request the server counts. Silent mode
 * keeps a check in flight so its disabled state can be seen. About either calls the given callback
 * or, without one, stores the tab in AppSettings.
 */
#include "shell/updates/CheckForUpdatesView.h"
#include "core/AppSettings.h"
#include "platform/TestHttpServer.h"
#include "platform/store/UserDefaults.h"
#include "platform/updates/Updater.h"
#include "shell/updates/UpdateStatusManager.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

// Builds a bundle-info map with only the values that are valid, so passing {} leaves that key out;
// e.g. info("1.2.0", {}) holds only CFBundleShortVersionString.
QVariantMap info(const QVariant& shortVersion, const QVariant& build) {
    QVariantMap map;
    if (shortVersion.isValid())
        map.insert(QStringLiteral("CFBundleShortVersionString"), shortVersion);
    if (build.isValid())
        map.insert(QStringLiteral("CFBundleVersion"), build);
    return map;
}

// Lists the menu as a user sees it: hidden actions are skipped and separators become "---", so one
// comparison checks both order and visibility.
QStringList visibleTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return texts;
}

} // namespace

class TestCheckForUpdatesView : public QObject {
    Q_OBJECT

    TestHttpServer server;

private slots:
    // Runs before every test: points the feed at the local server and turns automatic checks off,
    // so only an explicit trigger makes a request; it also serves an empty channel and zeroes the
    // request count the tests wait on.
    void init() {
        UserDefaults::standard().setValue(Updater::kFeedUrlKey, server.url().toString());
        UserDefaults::standard().setValue(Updater::kAutomaticChecksKey, false);
        server.setMode(TestHttpServer::Mode::Page);
        server.setPage("<rss><channel/></rss>");
        server.resetRequests();
    }

    // Only a map whose two keys both hold text gives a line, e.g. "1.2.0" and "42" give "Version
    // 1.2.0 (42)"; a missing map, a missing key, an int build or a list short version each give no
    // line.
    void versionLine_data() {
        QTest::addColumn<std::optional<QVariantMap>>("dictionary");
        QTest::addColumn<std::optional<QString>>("line");
        QTest::newRow("both texts")
            << std::optional(info(QStringLiteral("1.2.0"), QStringLiteral("42")))
            << std::optional<QString>(QStringLiteral("Version 1.2.0 (42)"));
        QTest::newRow("no dictionary") << std::optional<QVariantMap>() << std::optional<QString>();
        QTest::newRow("no build version")
            << std::optional(info(QStringLiteral("1.2.0"), {})) << std::optional<QString>();
        QTest::newRow("no short version")
            << std::optional(info({}, QStringLiteral("42"))) << std::optional<QString>();
        QTest::newRow("build version not a text")
            << std::optional(info(QStringLiteral("1.2.0"), 42)) << std::optional<QString>();
        QTest::newRow("short version not a text")
            << std::optional(info(QStringList{QStringLiteral("1")}, QStringLiteral("42")))
            << std::optional<QString>();
    }
    void versionLine() {
        QFETCH(std::optional<QVariantMap>, dictionary);
        QFETCH(std::optional<QString>, line);
        QCOMPARE(CheckForUpdatesView::versionString(dictionary), line);
    }

    // The expected version line is built from BQ_VERSION and BQ_BUILD_NUMBER, not from the info
    // map given to the Updater, and it comes first, before Check for Updates, About, the separator
    // and the caller's own Quit.
    void sectionFollowsTheUpdater() {
        Updater updater(info(QStringLiteral("1.0"), QStringLiteral("1")), UserDefaults::standard(),
                        nullptr, &UpdateStatusManager::shared());
        QMenu menu;
        QList<SettingsTab> opened;
        auto* view = CheckForUpdatesView::addTo(&menu, &updater, nullptr,
                                                [&](SettingsTab tab) { opened << tab; });
        menu.addAction(QStringLiteral("Quit"));

        QCOMPARE(
            visibleTexts(menu),
            QStringList({QStringLiteral("Version " BQ_VERSION " (" BQ_BUILD_NUMBER ")"),
                         QStringLiteral("Check for Updates"), QStringLiteral("About Brindlequay"),
                         QStringLiteral("---"), QStringLiteral("Quit")}));
        QVERIFY(!view->versionAction()->isEnabled());
        QVERIFY(view->checkForUpdatesAction()->isEnabled());

        // Checking: the item is disabled until the check ends.
        server.setMode(TestHttpServer::Mode::Silent);
        // With the server silent, the request stays unanswered, so the check cannot end while the
        // disabled state is checked.
        view->checkForUpdatesAction()->trigger();
        QVERIFY(!view->checkForUpdatesAction()->isEnabled());
        // QTRY because the request reaches the server only after the event loop runs.
        QTRY_COMPARE(server.requests(), 1);

        // With a callback, About hands it SettingsTab::about and nothing else.
        view->aboutAction()->trigger();
        QCOMPARE(opened, QList<SettingsTab>{SettingsTab::about});
    }

    void updateAvailableReplacesCheck() {
        Updater updater(info(QStringLiteral("1.0"), QStringLiteral("1")), UserDefaults::standard(),
                        nullptr, &UpdateStatusManager::shared());
        QMenu menu;
        auto* view = CheckForUpdatesView::addTo(&menu, &updater, nullptr, {});
        AppcastItem update;
        update.displayVersion = QStringLiteral("2.0");
        // QTRY_VERIFY because the view follows the shared status manager without being called
        // here, so the switch may come only from the event loop.
        UpdateStatusManager::shared().markUpdateAvailable(update);
        QTRY_VERIFY(view->updateAvailableAction()->isVisible());
        QVERIFY(!view->checkForUpdatesAction()->isVisible());
        // mid(1, 2) skips the version line: the update item takes the check item's place, just
        // before About.
        QCOMPARE(visibleTexts(menu).mid(1, 2), QStringList({QStringLiteral("Update Available"),
                                                            QStringLiteral("About Brindlequay")}));
        QVERIFY(!view->updateAvailableAction()->icon().isNull());

        // Never disabled, even while a check runs; choosing it starts a check.
        server.setMode(TestHttpServer::Mode::Silent);
        // The item is drawn by a QLabel inside the popped-up menu, so the test finds it by text,
        // checks that it uses the Highlight colour and clicks it as a user would: a check starts,
        // the menu closes, and the item stays enabled.
        menu.popup(QPoint(0, 0));
        const auto labels = menu.findChildren<QLabel*>();
        auto it = std::find_if(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QLatin1String("Update Available");
        });
        QVERIFY(it != labels.end());
        QLabel* label = *it;
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 qApp->palette().color(QPalette::Highlight));
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!updater.canCheckForUpdates());
        QVERIFY(!menu.isVisible());
        QVERIFY(view->updateAvailableAction()->isEnabled());
        QTRY_COMPARE(server.requests(), 1);

        // Clearing the update brings back the check item in its place.
        UpdateStatusManager::shared().clearUpdateAvailable();
        QTRY_VERIFY(view->checkForUpdatesAction()->isVisible());
        QVERIFY(!view->updateAvailableAction()->isVisible());
    }

    // With no updater the check item starts disabled; with no callback About writes
    // SettingsTab::about into the AppSettings passed in, replacing the search tab set before.
    void aboutWithoutCallbackStoresTheTab() {
        AppSettings settings;
        settings.setSelectedSettingsTab(SettingsTab::search);
        QMenu menu;
        auto* view = CheckForUpdatesView::addTo(&menu, nullptr, &settings, {});
        QVERIFY(!view->checkForUpdatesAction()->isEnabled()); // no updater, no check
        view->aboutAction()->trigger();
        QCOMPARE(settings.selectedSettingsTab(), SettingsTab::about);
    }
};

QTEST_MAIN(TestCheckForUpdatesView)
#include "CheckForUpdatesViewTest.moc"
