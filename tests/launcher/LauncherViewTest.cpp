// The root view: which screen shows, Command-N and Command-F, focus remembered across
// hiding and showing under both startup behaviours, the file manager's selection and
// windows, the preview following the selection, and the places for other screens.
#include "LauncherFixture.h"

#include "support/StdoutCapture.h"

#include <QLineEdit>

// Each test starts from a fresh view built by LauncherTestCase's init over the tree indexed once,
// with onboarding done and the restore-previous-session behaviour unless a test rebuilds it.
class LauncherViewTest : public LauncherTestCase {
    Q_OBJECT

private slots:
    // The screen follows model and settings together: searching swaps the home screen for the
    // browser, actions show the palette, and unfinished onboarding shows its page even while the
    // status is still searching.
    void sizeAndScreensFollowTheState() {
        QCOMPARE(f.view->searchPage()->size(), QSize(800, 500));
        QCOMPARE(f.view->currentScreen(), f.view->searchPage());
        QVERIFY(f.view->homeScreenSlot()->isVisible());
        f.model().setSearchStatus(SearchStatus::searching());
        QVERIFY(f.browser().isVisible());
        QVERIFY(!f.view->homeScreenSlot()->isVisible());
        f.model().setShowActions(true);
        QCOMPARE(f.view->currentScreen(), f.view->palettePage());
        f.model().setShowActions(false);
        // The status is still searching here, so the onboarding page wins over the browser.
        f.settings->setOnboarding(OnboardingStep::preferences);
        QCOMPARE(f.view->currentScreen(), f.view->onboardingPage());
        // During the onboarding no screen handles keys: only the application-level handler.
        LauncherFixture::settle();
        QVERIFY(!KeyboardMonitor::shared().focusedHandler());
        f.settings->setOnboarding(OnboardingStep::done);
        QCOMPARE(f.view->currentScreen(), f.view->searchPage());
    }

    // Widgets handed to the view's slots appear there, and focus areas lead to them: with nothing
    // listed, the results area focuses the home screen, and with actions shown the palette takes
    // the search focus.
    void installedScreensTakeTheirPlaces() {
        auto* home = new QLineEdit;
        home->setObjectName(QStringLiteral("home"));
        f.view->setHomeScreen(home);
        auto* bar = new QWidget;
        f.view->setActionBar(bar);
        auto* palette = new QLineEdit;
        auto* footer = new QWidget;
        f.view->setActionsPalette(palette, footer);
        // The palette stands for the search area from here on; the later check expects the search
        // focus on it rather than on the field.
        f.view->focusState().registerArea(palette, FocusArea::search);
        LauncherFixture::settle();
        QVERIFY(home->isVisible());
        QVERIFY(bar->isVisible());
        f.view->setFocusedArea(FocusArea::results);
        QCOMPARE(f.focusWidget(), home);
        f.model().setShowActions(true);
        LauncherFixture::settle();
        QVERIFY(palette->isVisible());
        QVERIFY(footer->isVisible());
        f.view->setFocusedArea(FocusArea::search);
        QCOMPARE(f.focusWidget(), palette);
    }

    // Control with N stands for Command-N: after browsing into a result, it clears the query and
    // status and brings back the home screen.
    void commandNStartsANewSearch() {
        f.searchFor(QStringLiteral("alpine"));
        f.select(QStringLiteral("alpine"));
        f.view->setFocusedArea(FocusArea::results);
        f.press(Qt::Key_Right);
        QTRY_VERIFY(!f.model().root());
        f.press(Qt::Key_N, Qt::ControlModifier, QStringLiteral("n"));
        QCOMPARE(f.model().searchText(), QString());
        // An empty query gives no results, not results with zero hits, and that is the state in
        // which the home screen shows.
        QCOMPARE(f.model().searchStatus(), SearchStatus::noResults());
        QVERIFY(f.view->homeScreenSlot()->isVisible());
        // The new search is typed into the search box, though the list had the keyboard.
        QCOMPARE(f.focusedArea(), FocusArea::search);
        QCOMPARE(f.focusWidget(), &f.field());
        f.type(QStringLiteral("beta"));
        QCOMPARE(f.field().text(), QStringLiteral("beta"));
    }

    // Two rows, so Control-F is checked from the list and from the search box, which must end the
    // same way.
    void commandFSelectsTheSearchText_data() {
        QTest::addColumn<FocusArea>("from");
        QTest::newRow("from the list") << FocusArea::results;
        QTest::newRow("in the search box") << FocusArea::search;
    }
    // Control-F moves the keyboard to the search box and selects the whole query, so the next
    // letter replaces it: "alp" selected, then "b" typed, leaves "b".
    void commandFSelectsTheSearchText() {
        QFETCH(FocusArea, from);
        // Typing into the focused field starts the search itself, hence the wait for results.
        f.type(QStringLiteral("alp"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        f.view->setFocusedArea(from);
        LauncherFixture::settle();
        f.press(Qt::Key_F, Qt::ControlModifier, QStringLiteral("f"));
        QCOMPARE(f.focusedArea(), FocusArea::search);
        QCOMPARE(f.focusWidget(), &f.field());
        // The model's own flag is checked as well as the field's selection.
        QVERIFY(f.model().selectSearchText());
        QCOMPARE(f.field().selectedText(), QStringLiteral("alp"));
        f.type(QStringLiteral("b"));
        QCOMPARE(f.field().text(), QStringLiteral("b"));
    }

    // Each row gives the startup behaviour, where the keyboard was when the window hid, whether
    // the preview was shown, where the keyboard should come back, and whether the query survives.
    void focusIsRememberedAcrossHidingAndShowing_data() {
        QTest::addColumn<StartupBehavior>("behavior");
        QTest::addColumn<FocusArea>("leftIn");
        QTest::addColumn<bool>("previewShown");
        QTest::addColumn<FocusArea>("cameBackTo");
        QTest::addColumn<bool>("kept");
        const auto restore = StartupBehavior::restorePreviousSession;
        const auto fresh = StartupBehavior::newSearch;
        QTest::newRow("restore, list")
            << restore << FocusArea::results << false << FocusArea::results << true;
        QTest::newRow("restore, box")
            << restore << FocusArea::search << false << FocusArea::search << true;
        QTest::newRow("new search, list")
            << fresh << FocusArea::results << false << FocusArea::search << false;
        // With the preview shown, the new-search behaviour keeps the query and the list focus, as
        // restoring does.
        QTest::newRow("new search, preview shown")
            << fresh << FocusArea::results << true << FocusArea::results << true;
    }
    // The view is rebuilt under the row's behaviour, resigns key and hides, then shows and becomes
    // key again.
    void focusIsRememberedAcrossHidingAndShowing() {
        QFETCH(StartupBehavior, behavior);
        QFETCH(FocusArea, leftIn);
        QFETCH(bool, previewShown);
        QFETCH(FocusArea, cameBackTo);
        QFETCH(bool, kept);
        // init already built a view with the default behaviour; it is torn down so that the row's
        // behaviour applies from construction.
        f.tearDown();
        f.build(behavior);
        f.type(QStringLiteral("alp"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        f.view->setFocusedArea(leftIn);
        LauncherFixture::settle();
        // The fake panel's flag is set before resigning key, so it can weigh on what hiding keeps.
        f.preview.visible = previewShown;

        f.resignKey();
        f.view->window()->hide();
        // While the window is hidden, the keyboard sits in the list in every row, whichever area
        // it left from.
        QCOMPARE(f.focusedArea(), FocusArea::results);
        QCOMPARE(f.model().searchText().isEmpty(), !kept);
        QCOMPARE(f.model().searchStatus().isResults(), kept);

        f.view->window()->show();
        f.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        f.becomeKey();
        LauncherFixture::settle();
        QCOMPARE(f.focusedArea(), cameBackTo);
        // The focus state must agree with the widget that actually has focus.
        QCOMPARE(f.view->focusState().areaOf(f.focusWidget()), cameBackTo);
        // The home screen shows exactly when the query was dropped.
        QCOMPARE(f.view->homeScreenSlot()->isVisible(), !kept);
        // A query that comes back in the search box is selected: typing starts a new one.
        if (cameBackTo == FocusArea::search && kept) {
            QCOMPARE(f.field().selectedText(), QStringLiteral("alp"));
            f.type(QStringLiteral("bet"));
            QCOMPARE(f.field().text(), QStringLiteral("bet"));
        }
    }

    // Asking for the file manager's selected files when none can be had gives zero results, a
    // message on standard output, and the file manager's last error as the empty list's text, with
    // the keyboard in the search box.
    void selectedFilesWithoutAFileManagerShowAnEmptyList() {
        f.type(QStringLiteral("alp"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        // Capture starts before the post, so the error printed while handling it is caught.
        StdoutCapture out;
        NotificationCenter::defaultCenter().post(NotificationNames::selectedFilesFromFinder);
        LauncherFixture::settle();
        QCOMPARE(f.model().resultType(), ResultType::selectedFilesFromFinder);
        QCOMPARE(f.model().searchStatus(), SearchStatus::results(0));
        QVERIFY(f.model().files().isEmpty());
        QVERIFY(!out.text().isEmpty());
        QCOMPARE(f.focusedArea(), FocusArea::search);
        QCOMPARE(f.field().placeholderText(), QStringLiteral("Selected Files from File Manager"));
        // The empty list says why, in the file manager's words.
        QVERIFY(f.finder->lastError());
        QVERIFY(out.text().contains(*f.finder->lastError()));
        QVERIFY(f.browser().emptyTextLabel()->isVisible());
        QCOMPARE(f.browser().emptyTextLabel()->text(), *f.finder->lastError());
    }

    // A query without hits shows "No Results" inside the list, centred on the viewport; erasing
    // the three letters and typing a query with a hit hides the label.
    void aSearchWithoutHitsSaysSo() {
        f.type(QStringLiteral("zzz"));
        QTRY_COMPARE(f.model().searchStatus(), SearchStatus::results(0));
        const QLabel* empty = f.browser().emptyTextLabel();
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No Results"));
        // The label's rectangle is mapped into the list's coordinates, to check that it lies
        // wholly inside the list.
        const QRect shown(empty->mapTo(f.browser().list(), QPoint()), empty->size());
        QVERIFY(f.browser().list()->rect().contains(shown));
        // A tolerance of one pixel allows for centres that round differently in odd widths.
        QVERIFY(qAbs(shown.center().x() -
                     f.browser().list()->viewport()->geometry().center().x()) <= 1);
        // Gone as soon as there is something to list.
        for (int i = 0; i < 3; ++i)
            f.press(Qt::Key_Backspace);
        // The box is empty again after three Backspaces, so the field holds just "beta".
        f.type(QStringLiteral("beta"));
        QTRY_VERIFY(f.fileNamed(QStringLiteral("beta.txt")));
        QVERIFY(!empty->isVisible());
    }

    // The fake lists one window on the tree's root; browsing the file manager's windows lists it,
    // selects it and puts the keyboard in the list, remembered as the last area too.
    void windowsOfTheFileManagerComeInWithTheKeyboardInTheList() {
        f.fileManager->setListsWindows(true);
        f.fileManager->setWindows({{QStringLiteral("/org/example/Files/window/1"),
                                    {QUrl::fromLocalFile(f.tree.root()).toString()}}});
        NotificationCenter::defaultCenter().post(NotificationNames::browseFinderWindows);
        LauncherFixture::settle();
        QCOMPARE(f.model().resultType(), ResultType::browseFinderWindows);
        QCOMPARE(f.model().files().size(), 1);
        QCOMPARE(f.model().selectedFile(), f.model().files().first());
        QCOMPARE(f.focusedArea(), FocusArea::results);
        QCOMPARE(f.view->lastFocusedArea(), FocusArea::results);
    }

    // With the panel marked visible, the manager previews each new selection without going full
    // screen; clearing the selection empties the preview and hides the panel.
    void thePreviewFollowsTheSelection() {
        f.searchFor(QStringLiteral("alp"));
        f.preview.visible = true;
        // This needs at least two hits for "alp".
        f.model().setSelectedFile(f.model().files().at(1));
        QCOMPARE(f.manager.previewFile(), f.model().files().at(1));
        QVERIFY(!f.preview.fullScreen);
        f.model().setSelectedFile(nullptr);
        QVERIFY(!f.manager.previewFile());
        QVERIFY(!f.preview.visible);
    }

    // A key the launcher does not take, Command-Shift-N, comes back from the handler with its key
    // code unchanged, and the application-level handler stays installed.
    void applicationLevelHandlerPassesOtherKeysOn() {
        const KeyEvent other{KeyEvent::N, KeyEvent::Command | KeyEvent::Shift, QStringLiteral("N")};
        const std::optional<KeyEvent> passed = f.view->launcherKeyHandler(other);
        QVERIFY(passed);
        QCOMPARE(passed->keyCode, other.keyCode);
        QVERIFY(KeyboardMonitor::shared().appLevelHandler);
    }
};

// QTEST_MAIN sets up a QApplication, which the windows shown by these tests need.
QTEST_MAIN(LauncherViewTest)
#include "LauncherViewTest.moc"
