// The whole launcher panel as the program builds it (home screen, result browser, action
// bar, palette), driven by key presses on its window, as a user drives it: no key leads
// into a dead end, and each key does what the panel shows for it.
#include "actions/ActionBarView.h"
#include "actions/AppActionsView.h"
#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/FileBrowserModel.h"
#include "core/PersistenceController.h"
#include "core/PreviewPanelManager.h"
#include "launcher/FileBrowserView.h"
#include "launcher/FileSearchView.h"
#include "launcher/LauncherView.h"
#include "platform/Installed.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/store/UserDefaults.h"
#include "platform/widgets/PreviewPanelWindow.h"
#include "settings/SettingsScene.h"
#include "settings/SettingsWindow.h"
#include "shell/BrindlequayAppDelegate.h"
#include "shell/FloatingPanel.h"
#include "support/HomeFiles.h"
#include "ui/KeyboardMonitor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Each test starts from a new delegate whose launcher panel is already shown with the search box
// focused, and cleanup drops it. The hotkey service installed by the member below, the home
// entries and the stored favorites outlive single tests.
class KeyboardFlowTest : public QObject {
    Q_OBJECT
    Installed<GlobalHotkeyService> m_installedHotkeys{UserDefaults::standard(), nullptr,
                                                      HotkeyNames::withDefaults()};

    // panel and root point into this delegate's launcher, so they must not be used once cleanup
    // has reset it.
    std::unique_ptr<BrindlequayAppDelegate> delegate;
    FloatingPanel* panel = nullptr;
    LauncherView* root = nullptr;

    // Several rounds of event processing let events that are posted while other events are handled
    // run before the next check. A single round can leave that second step pending.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Waits until the panel is the active window, so that key events sent to its window afterwards
    // reach its focused widget.
    void present() {
        delegate->presentLauncher();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        settle();
    }
    // The press and release go to the panel's window, not to a widget, so the panel's own focus
    // and key routing decide who handles them, as with a real keyboard. text carries the character
    // a shortcut such as Ctrl+K comes with.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = QString()) {
        QTest::sendKeyEvent(QTest::Press, panel->windowHandle(), key, text, modifiers);
        QTest::sendKeyEvent(QTest::Release, panel->windowHandle(), key, text, modifiers);
        settle();
    }
    // Each character is sent as the key of its uppercase form with the original character as text;
    // for example 'a' becomes Qt::Key_A with text "a", and '~' stays Qt::Key_AsciiTilde (0x7E).
    // Events are processed only after the whole string has been sent.
    void type(const QString& letters) {
        for (const QChar c : letters) {
            const QString text(c);
            QTest::sendKeyEvent(QTest::Press, panel->windowHandle(),
                                Qt::Key(text.toUpper().at(0).unicode()), text, {});
            QTest::sendKeyEvent(QTest::Release, panel->windowHandle(),
                                Qt::Key(text.toUpper().at(0).unicode()), text, {});
        }
        settle();
    }
    // Each letter goes to the window that has the keyboard when it is typed, as the
    // window system sends it.
    static void typeWhereTheKeyboardIs(const QString& letters) {
        for (const QChar c : letters) {
            const QString text(c);
            // The focus window is looked up again for every letter, and events are processed
            // between letters, because a letter can move the keyboard to another window, as the
            // preview does when it hands typing back to the panel.
            QWindow* target = QGuiApplication::focusWindow();
            QVERIFY2(target, "no window has the keyboard");
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(text.toUpper().at(0).unicode()), text,
                                {});
            QCoreApplication::processEvents();
        }
        settle();
    }
    // Types a path and waits for its listing.
    void listPath(const QString& text) {
        type(text);
        // QTRY waits because the listing arrives after the search box's delay, not on the key
        // press; a listing with no files fails the next check.
        QTRY_VERIFY(model().searchStatus().isResults());
        QVERIFY(!model().files().isEmpty());
        settle();
    }
    // Another window takes the keyboard, as a click elsewhere would; the panel goes.
    void leave() {
        // Activating any other top-level window takes activation away from the panel, and the
        // panel hiding itself is what is awaited. The widget lives only until this function
        // returns.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!panel->isVisible());
    }

    // These accessors search root's live widget tree on every call. barButton finds a button by
    // its object name, such as "add_favorite".
    FileBrowserModel& model() const { return root->model(); }
    QLineEdit& field() const { return *root->searchView()->field(); }
    QWidget* focusWidget() const { return panel->focusWidget(); }
    AppActionsView& home() const { return *root->findChild<AppActionsView*>(); }
    QPushButton* barButton(const QString& identity) const {
        return root->findChild<ActionBarView*>()->findChild<QPushButton*>(identity);
    }
    // Reads favorites through a separate FileBrowserModel on the shared view context, so the check
    // sees what that context holds rather than the launcher model's own list. A favorite without a
    // path shows up as an empty string.
    static QStringList storedFavorites() {
        const FileBrowserModel reread(PersistenceController::shared().viewContext());
        QStringList paths;
        for (const FavoritePtr& favorite : reread.favorites())
            paths << favorite->path().value_or(QString());
        return paths;
    }

private slots:
    // Makes, once for all tests, the home entries alpha.txt, alpine and alpine/peak.txt, which the
    // typed "~/al" and "~/alpha" paths list.
    void initTestCase() {
        makeHomeEntry(QStringLiteral("alpha.txt"), false, "alpha");
        makeHomeEntry(QStringLiteral("alpine"), true, {});
        makeHomeEntry(QStringLiteral("alpine/peak.txt"), false, "peak");
    }
    // Fixed stored app settings are written before the delegate is built, so that every test
    // starts from the same settings. The focus check makes the search box the starting point that
    // later steps assume.
    void init() {
        UserDefaults::standard().setData(
            QStringLiteral("appSettings"),
            R"({"showMenuBarIcon":true,"onboarding":5,"selectedSettingsTab":0})");
        delegate = std::make_unique<BrindlequayAppDelegate>();
        panel = &delegate->launcher();
        root = qobject_cast<LauncherView*>(panel->rootView());
        QVERIFY(root);
        present();
        QCOMPARE(focusWidget(), &field());
    }
    // Clears what a test may leave behind once the delegate is gone: the settings window factory
    // that commandCommaOpensTheSettings declares, and the stored app settings.
    void cleanup() {
        delegate.reset();
        SettingsScene::declare({});
        UserDefaults::standard().remove(QStringLiteral("appSettings"));
    }

    void typingInTheHomeListStartsASearch_data() {
        QTest::addColumn<bool>("hiddenAndShown");
        QTest::newRow("at once") << false;
        QTest::newRow("after hiding and showing") << true;
    }
    // From a listing, Down moves into the results and Escape drops the search, leaving the
    // keyboard on the home list. Letters typed there must land in the search box as a new search,
    // and the optional hide-and-show checks that the same holds after the panel comes back.
    void typingInTheHomeListStartsASearch() {
        QFETCH(bool, hiddenAndShown);
        listPath(QStringLiteral("~/al"));
        press(Qt::Key_Down);
        press(Qt::Key_Escape);
        QCOMPARE(model().searchStatus(), SearchStatus::noResults());
        QCOMPARE(focusWidget(), home().list());
        if (hiddenAndShown) {
            leave();
            present();
            QCOMPARE(focusWidget(), home().list());
        }
        type(QStringLiteral("alpine"));
        QCOMPARE(field().text(), QStringLiteral("alpine"));
        QCOMPARE(focusWidget(), &field());
        // The field text changes at once, but the search itself runs after the delay, hence QTRY.
        QTRY_COMPARE(model().currentSearchedText(), QStringLiteral("alpine"));
    }

    // Ctrl+K opens the actions palette while the search for "~/alp" is still waiting for its
    // delay. After the delay plus 100 ms, the search that then runs must neither close the palette
    // nor change the text.
    void aSearchWaitingForItsDelayLeavesThePaletteOpen() {
        listPath(QStringLiteral("~/al"));
        type(QStringLiteral("p"));
        QVERIFY(root->searchView()->isSearchPending());
        press(Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
        QVERIFY(model().showActions());
        QTest::qWait(FileSearchView::kDebounceMs + 100);
        QVERIFY(model().showActions());
        QCOMPARE(root->currentScreen(), root->palettePage());
        QCOMPARE(model().searchText(), QStringLiteral("~/alp"));
    }

    // Ctrl+Super+T toggles the selected file's favorite while the search box keeps the keyboard.
    // The bar swaps its add_favorite button for remove_favorite, with the shortcut in its label
    // and tooltip, and the search text stays as typed.
    void favouriteKeyWorksFromTheSearchBox() {
        listPath(QStringLiteral("~/alpha"));
        QCOMPARE(model().selectedFile()->fileName(), QStringLiteral("alpha.txt"));
        QCOMPARE(focusWidget(), &field());
        const QString path = QDir::home().filePath(QStringLiteral("alpha.txt"));
        QVERIFY(!storedFavorites().contains(path));
        QVERIFY(barButton(QStringLiteral("add_favorite")));

        press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier, QStringLiteral("t"));
        QVERIFY(storedFavorites().contains(path));
        QPushButton* remove = barButton(QStringLiteral("remove_favorite"));
        QVERIFY(remove && remove->isVisible());
        QCOMPARE(remove->text(), QStringLiteral("Unfavorite Ctrl+Super+T"));
        QCOMPARE(remove->toolTip(), QStringLiteral("Remove from Favorites Ctrl+Super+T"));
        QCOMPARE(field().text(), QStringLiteral("~/alpha"));

        // Pressing the same key again removes the favorite, so the store ends as it began for the
        // tests that follow.
        press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier, QStringLiteral("t"));
        QVERIFY(!storedFavorites().contains(path));
        QVERIFY(barButton(QStringLiteral("add_favorite"))->isVisible());
    }

    // Escape steps back one screen at a time, and with nothing left to undo leaves the
    // panel, which comes back as it was left.
    void escapeStepsBackThenLeaves() {
        listPath(QStringLiteral("~/al"));
        press(Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
        QVERIFY(model().showActions());
        // The first Escape closes only the palette; the search and its text survive.
        press(Qt::Key_Escape);
        QVERIFY(!model().showActions());
        QVERIFY(panel->isVisible());
        QCOMPARE(model().searchText(), QStringLiteral("~/al"));

        press(Qt::Key_Escape);
        QCOMPARE(model().searchStatus(), SearchStatus::noResults());
        QCOMPARE(field().text(), QString());
        QVERIFY(panel->isVisible());

        // With no search left, the home list holds the keyboard. Escape from there hides the panel
        // and pauses the keyboard monitor.
        QCOMPARE(focusWidget(), home().list());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
        QVERIFY(KeyboardMonitor::shared().isMonitoringPaused);

        // Presenting again must bring back the home list's focus, and typing from it must start a
        // search, as in the first test.
        present();
        QVERIFY(panel->isVisible());
        QCOMPARE(focusWidget(), home().list());
        type(QStringLiteral("al"));
        QCOMPARE(field().text(), QStringLiteral("al"));
    }

    // The preview of the file selected in the list, with the keyboard.
    void previewFromTheList(PreviewPanelWindow& preview, Qt::KeyboardModifiers modifiers) {
        // Down moves from the search box into the result list with alpha.txt selected. Space with
        // the given modifiers opens the preview, which must take activation while the panel stays
        // visible; the full-screen test passes Alt.
        listPath(QStringLiteral("~/alpha"));
        press(Qt::Key_Down);
        QCOMPARE(focusWidget(), root->browserView()->list());
        QCOMPARE(model().selectedFile()->fileName(), QStringLiteral("alpha.txt"));
        press(Qt::Key_Space, modifiers, QStringLiteral(" "));
        QVERIFY(preview.isVisible());
        QTRY_VERIFY(preview.isActiveWindow());
        QVERIFY(panel->isVisible());
    }

    // Every letter typed while the preview has the keyboard reaches the search box, as a
    // new search, and the panel takes the keyboard back.
    void typingInThePreviewSearches() {
        // The preview window is made here and passed in, so the checks can reach it directly; it
        // is destroyed when the function returns.
        PreviewPanelWindow preview;
        previewFromTheList(preview, Qt::NoModifier);
        // The first letter goes to the preview, which holds the keyboard. The result must be
        // "~/alpha" plus "xy" in the search box, with no selection and the cursor at the end, so
        // the next typed letter appends.
        typeWhereTheKeyboardIs(QStringLiteral("xy"));
        const QString text = QStringLiteral("~/alphaxy");
        QCOMPARE(model().searchText(), text);
        QTRY_VERIFY(panel->isActiveWindow());
        QTRY_VERIFY(!preview.isVisible());
        QVERIFY(panel->isVisible());
        QCOMPARE(focusWidget(), &field());
        QCOMPARE(field().text(), text);
        QCOMPARE(field().selectedText(), QString());
        QCOMPARE(field().cursorPosition(), text.size());
        QTRY_COMPARE(model().currentSearchedText(), text);
        type(QStringLiteral("z"));
        QCOMPARE(field().text(), text + u'z');
    }

    // However a full-screen preview closes, it leaves full screen: brought back, the
    // panel's Space previews in a window again, and closes it again.
    void aClosedFullScreenPreviewComesBackInAWindow_data() {
        QTest::addColumn<QString>("closedBy");
        QTest::newRow("Escape in the preview") << QStringLiteral("escape");
        QTest::newRow("Ctrl+Y in the preview") << QStringLiteral("ctrl+y");
        // This case calls the delegate's applicationDidResignActive directly instead of sending a
        // key to the preview.
        QTest::newRow("the program turned away from") << QStringLiteral("resign");
    }
    // Alt+Space opens the preview full screen. After each of the three ways of closing it, Space
    // from the list must open it in a window at PreviewPanelManager::kWindowLevel, and Space
    // inside the preview must close it.
    void aClosedFullScreenPreviewComesBackInAWindow() {
        QFETCH(QString, closedBy);
        PreviewPanelWindow preview;
        previewFromTheList(preview, Qt::AltModifier);
        QVERIFY(preview.isInFullScreenMode());
        if (closedBy == u"escape")
            QTest::sendKeyEvent(QTest::Click, preview.windowHandle(), Qt::Key_Escape, QString(),
                                {});
        else if (closedBy == u"ctrl+y")
            QTest::sendKeyEvent(QTest::Click, preview.windowHandle(), Qt::Key_Y,
                                QStringLiteral("y"), Qt::ControlModifier);
        else
            delegate->applicationDidResignActive();
        settle();
        QVERIFY(!preview.isVisible());

        // The keyboard must return to the result list, not to the search box, because the list was
        // focused when the preview opened.
        present();
        QCOMPARE(focusWidget(), root->browserView()->list());
        press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(preview.isVisible());
        QVERIFY(!preview.isInFullScreenMode());
        QCOMPARE(preview.level(), PreviewPanelManager::kWindowLevel);
        QTRY_VERIFY(preview.isActiveWindow());
        QTest::sendKeyEvent(QTest::Click, preview.windowHandle(), Qt::Key_Space,
                            QStringLiteral(" "), {});
        settle();
        QVERIFY(!preview.isVisible());
    }

    void commandCommaOpensTheSettings_data() {
        QTest::addColumn<bool>("inTheList");
        QTest::newRow("search box") << false;
        QTest::newRow("home list") << true;
    }
    // The tab is set to about first, so that the check can see Ctrl+, switch it to general.
    // SettingsScene::declare supplies the window factory, which cleanup clears. Rows show that
    // both the search box and the home list pass the shortcut on.
    void commandCommaOpensTheSettings() {
        QFETCH(bool, inTheList);
        delegate->settings().setSelectedSettingsTab(SettingsTab::about);
        SettingsScene::declare([this] {
            return new SettingsWindow(delegate->settings(), delegate->fileAccessManager(), nullptr);
        });
        if (inTheList) {
            press(Qt::Key_Down);
            QCOMPARE(focusWidget(), home().list());
        }
        press(Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
        QTRY_VERIFY(SettingsScene::window() && SettingsScene::window()->isVisible());
        QCOMPARE(delegate->settings().selectedSettingsTab(), SettingsTab::general);
    }
};

QTEST_MAIN(KeyboardFlowTest)
#include "KeyboardFlowTest.moc"
