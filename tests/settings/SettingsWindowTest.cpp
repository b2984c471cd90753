/*
 * Exercises the settings window as a whole: its six tabs, the stored choice of tab, the controls
 * on each page, and how those controls read and write the JSON records kept in UserDefaults. Each
 * test clears those records in init(), builds a fresh AppSettings and opens a window over it
 * through open(), optionally with an Updater; page<View>() then reaches a tab's view by its tag.
 * storeRaw() writes raw records to set up stored or unreadable values, and raw() reads them back
 * to show what was or was not rewritten. The tray status and the hotkey service are shared
 * objects, so tests that change them set them back.
 */
#include "settings/SettingsWindow.h"
#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/TrayStatus.h"
#include "platform/Installed.h"
#include "platform/LoginItem.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/store/UserDefaults.h"
#include "platform/updates/Updater.h"
#include "settings/GeneralSettingsView.h"
#include "settings/HomeScreenSettingsView.h"
#include "settings/InlinePicker.h"
#include "settings/LoginItemToggle.h"
#include "settings/SearchSettingsView.h"
#include "settings/ShortcutRecorder.h"
#include "settings/Stepper.h"
#include "support/TabOrder.h"
#include "ui/CopyableText.h"
#include "ui/TooltipModifier.h"

#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// Registers SettingsTab with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(SettingsTab)

class SettingsWindowTest : public QObject {
    Q_OBJECT
    Installed<TrayStatus> m_installedTrayStatus;
    // Declared before settings, access and window, these two members are constructed before those
    // members and destroyed after them. The hotkey service is built over the standard store with
    // the default hotkey names.
    Installed<GlobalHotkeyService> m_installedHotkeys{UserDefaults::standard(), nullptr,
                                                      HotkeyNames::withDefaults()};

    std::unique_ptr<AppSettings> settings;
    FileAccessManager access;
    std::unique_ptr<SettingsWindow> window;

    // Assigning a new window destroys the previous one only after the new one is built, so tests
    // that must reopen from stored values reset window first.
    void open(Updater* updater = nullptr) {
        window = std::make_unique<SettingsWindow>(*settings, access, updater);
        window->show();
    }
    // Returns null when the page for the tab is not of type View.
    template <typename View> View* page(SettingsTab tab) const {
        return qobject_cast<View*>(window->page(tab));
    }
    static void storeRaw(const QString& key, const QByteArray& json) {
        UserDefaults::standard().setData(key, json);
    }
    // An absent record reads as an empty byte array, so tests can compare before and after without
    // a special case.
    static QByteArray raw(const QString& key) {
        return UserDefaults::standard().data(key).value_or(QByteArray());
    }
    // Collects the tooltip text of every TooltipModifier in the window, whichever tab it sits on.
    QStringList helpTexts() const {
        QStringList texts;
        for (const TooltipModifier* help : window->findChildren<TooltipModifier*>())
            texts << help->tooltipText();
        return texts;
    }

private slots:
    // All five records are removed, including ones most tests never touch, so no value stored by
    // an earlier test or run decides what a control shows.
    void init() {
        for (const char* key : {"appSettings", "searchSettings", "homeScreenSettings",
                                "fileSystemSettings", "searchFiltersSettings"})
            UserDefaults::standard().remove(QString::fromLatin1(key));
        settings = std::make_unique<AppSettings>();
    }
    void cleanup() { window.reset(); }

    void tabsInTheirOrderWithTheirValues() {
        open();
        const QList<SettingsTab> order{SettingsTab::general,       SettingsTab::search,
                                       SettingsTab::searchFilters, SettingsTab::fileSystem,
                                       SettingsTab::homeScreen,    SettingsTab::about};
        const QStringList titles{"General",     "Search",      "Search filters",
                                 "File System", "Home Screen", "About"};
        QTabWidget* tabs = window->tabWidget();
        // Tab i must match the i-th entry of SettingsWindow::tabs() both by tag and by its view's
        // object name, so the static table and the built widgets agree.
        QCOMPARE(tabs->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(tabs->tabText(i), titles[i]);
            QCOMPARE(SettingsWindow::tabs()[i].tag, order[i]);
            QVERIFY(!tabs->tabIcon(i).isNull());
            QCOMPARE(tabs->widget(i)->objectName(), SettingsWindow::tabs()[i].view);
        }
        // With nothing stored, the window opens on General.
        QCOMPARE(window->selectedTab(), SettingsTab::general);
    }

    void chosenTabIsStoredAndReopened_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        // The stored value is not always the tab index: Home Screen at index 4 is stored as 6,
        // while About at 5 and Search filters at 2 keep their numbers.
        QTest::newRow("Home Screen") << 4 << 6;
        QTest::newRow("About") << 5 << 5;
        QTest::newRow("Search filters") << 2 << 2;
    }
    void chosenTabIsStoredAndReopened() {
        QFETCH(int, index);
        QFETCH(int, stored);
        open();
        window->tabWidget()->setCurrentIndex(index);
        // Changing the current tab is enough to store it, both in AppSettings and in the raw
        // appSettings JSON.
        QCOMPARE(int(settings->selectedSettingsTab()), stored);
        QVERIFY(raw("appSettings")
                    .contains(QByteArray("\"selectedSettingsTab\":") + QByteArray::number(stored)));
        // The window is released before reopening so the new one reads only what was stored.
        window.reset();
        open();
        QCOMPARE(window->tabWidget()->currentIndex(), index);
    }

    void unreadableTabOpensGeneral_data() {
        QTest::addColumn<int>("value");
        // 4 is a valid index but not a stored tab value, since Home Screen is stored as 6; 7
        // matches no tab at all.
        QTest::newRow("4") << 4;
        QTest::newRow("7") << 7;
    }
    void unreadableTabOpensGeneral() {
        QFETCH(int, value);
        // The record also sets showMenuBarIcon to false, which tells a record read wholly as its
        // default apart from one whose other fields were kept.
        storeRaw("appSettings", QByteArray("{\"showMenuBarIcon\":false,\"onboarding\":5,"
                                           "\"selectedSettingsTab\":") +
                                    QByteArray::number(value) + "}");
        open();
        QCOMPARE(window->selectedTab(), SettingsTab::general);
        // The whole record read as its default: the tray icon shows.
        QVERIFY(
            page<GeneralSettingsView>(SettingsTab::general)->showMenuBarIconToggle()->isChecked());
    }

    // Steppers keep to their range; a stored value outside it makes the record
    // unreadable: the default is shown, nothing is rewritten, and a step goes from there.
    void steppersKeepToTheirRange_data() {
        // favorites picks the home-screen favorites stepper, otherwise the search-history stepper.
        // stored is the raw JSON number, empty for none, and shown is what the label must read
        // before the step.
        QTest::addColumn<bool>("favorites");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<bool>("up"); // the step to make
        QTest::addColumn<qint64>("after");
        // As the rows show, history runs from 1 to 20 with a default of 5, and favorites from 1 to
        // 50 with a default of 3.
        QTest::newRow("history default, up")
            << false << QByteArray() << qint64(5) << true << qint64(6);
        QTest::newRow("history at 20, up")
            << false << QByteArray("20") << qint64(20) << true << qint64(20);
        QTest::newRow("history at 1, down")
            << false << QByteArray("1") << qint64(1) << false << qint64(1);
        // An out-of-range 30 shows the default 5, so a step down gives 4 rather than a value near
        // 30.
        QTest::newRow("history stored 30, down")
            << false << QByteArray("30") << qint64(5) << false << qint64(4);
        QTest::newRow("history stored 30, up")
            << false << QByteArray("30") << qint64(5) << true << qint64(6);
        QTest::newRow("history stored 0, up")
            << false << QByteArray("0") << qint64(5) << true << qint64(6);
        QTest::newRow("favorites default, up")
            << true << QByteArray() << qint64(3) << true << qint64(4);
        QTest::newRow("favorites at 50, up")
            << true << QByteArray("50") << qint64(50) << true << qint64(50);
        QTest::newRow("favorites stored 80, down")
            << true << QByteArray("80") << qint64(3) << false << qint64(2);
        QTest::newRow("favorites stored -2, down")
            << true << QByteArray("-2") << qint64(3) << false << qint64(2);
    }
    void steppersKeepToTheirRange() {
        QFETCH(bool, favorites);
        QFETCH(QByteArray, stored);
        QFETCH(qint64, shown);
        QFETCH(bool, up);
        QFETCH(qint64, after);
        const QString key = favorites ? "homeScreenSettings" : "searchSettings";
        // With stored empty, no record is written and the defaults apply.
        if (!stored.isEmpty())
            storeRaw(key, (favorites ? "{\"favoritesCount\":" : "{\"searchHistoryCount\":") +
                              stored + "}");
        const QByteArray before = raw(key);
        open();
        Stepper* stepper =
            favorites ? page<HomeScreenSettingsView>(SettingsTab::homeScreen)->favoritesStepper()
                      : page<SearchSettingsView>(SettingsTab::search)->historyStepper();
        const QString prefix =
            favorites ? "Number of favorites to show: " : "Recent searches limit: ";
        QCOMPARE(stepper->labelText(), prefix + QString::number(shown));
        QCOMPARE(raw(key), before); // showing writes nothing
        QToolButton* button = up ? stepper->incrementButton() : stepper->decrementButton();
        // At a limit the button is disabled, so the click below changes nothing.
        QCOMPARE(button->isEnabled(), after != shown);
        button->click();
        const qint64 now = favorites ? settings->favoritesCount() : settings->searchHistoryCount();
        QCOMPARE(now, after);
        QCOMPARE(stepper->labelText(), prefix + QString::number(after));
        // The record is checked unchanged only when the value stays put; a real step rewrites it.
        if (after == shown)
            QCOMPARE(raw(key), before);
    }

    void stepperTakesArrowKeys() {
        open();
        // The Home Screen page is made current so the stepper is on screen to take the keys.
        window->tabWidget()->setCurrentWidget(window->page(SettingsTab::homeScreen));
        Stepper* stepper =
            page<HomeScreenSettingsView>(SettingsTab::homeScreen)->favoritesStepper();
        // From the default 3, up, up, down gives 4.
        QTest::keyClick(stepper, Qt::Key_Up);
        QTest::keyClick(stepper, Qt::Key_Up);
        QTest::keyClick(stepper, Qt::Key_Down);
        QCOMPARE(settings->favoritesCount(), 4);
    }

    // A screen reader finds a spin button with its value and range, and can set it; the
    // value it sets is stored as a step of the user's is, within the range.
    void stepperIsASpinButton() {
        open();
        Stepper* stepper =
            page<HomeScreenSettingsView>(SettingsTab::homeScreen)->favoritesStepper();
        QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(stepper);
        QCOMPARE(spin->role(), QAccessible::SpinBox);
        // The accessible name is the label text without its ": value" ending.
        QCOMPARE(spin->text(QAccessible::Name), QStringLiteral("Number of favorites to show"));
        QAccessibleValueInterface* value = spin->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toLongLong(), settings->favoritesCount());
        QCOMPARE(value->minimumValue().toLongLong(), 1);
        QCOMPARE(value->maximumValue().toLongLong(), 50);
        // A value set through accessibility is stored and relabelled just as a button step is.
        value->setCurrentValue(12);
        QCOMPARE(settings->favoritesCount(), 12);
        QCOMPARE(stepper->labelText(), QStringLiteral("Number of favorites to show: 12"));
        // 400 is clamped to the maximum of 50, not refused.
        value->setCurrentValue(400);
        QCOMPARE(settings->favoritesCount(), 50);
        QCOMPARE(spin->text(QAccessible::Value), QStringLiteral("50"));
    }

    // Each recording button is named after its hotkey, with the keys, and labelled by
    // the row's title; the clear button says what it does.
    void recordersAreNamedByTheirRow() {
        open();
        auto* general = page<GeneralSettingsView>(SettingsTab::general);
        // Each pair holds a hotkey's name and the title of its row on the General page.
        const QList<std::pair<QString, QString>> rows{
            {HotkeyNames::launchBrindlequay(), QStringLiteral("Launch Brindlequay")},
            {HotkeyNames::browseFinderWindows(), QStringLiteral("File Manager Windows")},
            {HotkeyNames::loadSelectedFilesFromFinder(),
             QStringLiteral("Selected Files from File Manager")}};
        for (const auto& [name, title] : rows) {
            ShortcutRecorder* recorder = general->recorder(name);
            QAccessibleInterface* button =
                QAccessible::queryAccessibleInterface(recorder->recordButton());
            QCOMPARE(button->role(), QAccessible::Button);
            // The button's name joins the row title, " shortcut: " and the recorder's current key
            // text, so the name follows the recorded keys.
            QCOMPARE(button->text(QAccessible::Name),
                     title + QStringLiteral(" shortcut: ") + recorder->displayText());
            // Exactly one label relation, and it points at the row's title.
            const auto labels = button->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->text(QAccessible::Name), title);
            QCOMPARE(QAccessible::queryAccessibleInterface(recorder->clearButton())
                         ->text(QAccessible::Name),
                     QStringLiteral("Clear shortcut"));
        }
    }

    // Tab reaches every control of a tab in the order it is read: the help button after
    // its control, the About tab's copy button too.
    void tabOrderFollowsReadingOrder_data() {
        QTest::addColumn<SettingsTab>("tab");
        QTest::newRow("general") << SettingsTab::general;
        QTest::newRow("search") << SettingsTab::search;
        QTest::newRow("file system") << SettingsTab::fileSystem;
        QTest::newRow("home screen") << SettingsTab::homeScreen;
        QTest::newRow("about") << SettingsTab::about;
    }
    void tabOrderFollowsReadingOrder() {
        QFETCH(SettingsTab, tab);
        open();
        // The tab is made current and the window exposed so the tab's controls are shown when the
        // chain is read.
        window->tabWidget()->setCurrentWidget(window->page(tab));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // readingOrderFault returns an empty string when the Tab chain follows reading order;
        // otherwise its text becomes the failure message.
        const QString fault = TabOrder::readingOrderFault(window.get());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (tab == SettingsTab::about) {
            // The About page's copyable text must also put its copy button in the chain.
            CopyableText* email = window->page(tab)->findChild<CopyableText*>();
            QVERIFY(TabOrder::chain(window.get()).contains(email->copyButton()));
        }
    }

    // Tab enters a picker at its chosen choice, also after a choice made elsewhere; the
    // arrows move on from there.
    void tabEntersAPickerAtItsChoice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("changedTo");
        // The rows store either choice; the last one then switches to the other through
        // AppSettings after the window is open.
        QTest::newRow("first stored") << "Start new search"
                                      << "";
        QTest::newRow("second stored") << "Restore previous session"
                                       << "";
        QTest::newRow("first, then the second set") << "Start new search"
                                                    << "Restore previous session";
    }
    void tabEntersAPickerAtItsChoice() {
        QFETCH(QString, stored);
        QFETCH(QString, changedTo);
        // A complete search record, with the startup behaviour stored by its display text.
        storeRaw("searchSettings",
                 QStringLiteral(R"({"startupBehavior":"%1","searchHistoryCount":5,)"
                                R"("searchByContent":false,"sortResults":{"relevance":{}}})")
                     .arg(stored)
                     .toUtf8());
        open();
        window->tabWidget()->setCurrentWidget(window->page(SettingsTab::search));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // A change made through AppSettings while the window is open must move the point where Tab
        // enters the picker too.
        if (!changedTo.isEmpty())
            settings->setStartupBehavior(changedTo == QLatin1String("Start new search")
                                             ? StartupBehavior::newSearch
                                             : StartupBehavior::restorePreviousSession);
        const QString chosen = changedTo.isEmpty() ? stored : changedTo;
        // Focus starts from the tab bar so that Tab presses walk the Search page from its top.
        window->tabWidget()->tabBar()->setFocus();
        QRadioButton* radio = nullptr;
        for (int i = 0; i < 3 && !radio; ++i) { // past the help buttons of choices not chosen
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            radio = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        }
        QVERIFY(radio);
        // The radio that takes focus must be the checked one, whether it was stored or set last.
        QCOMPARE(radio->text(), chosen);
        QVERIFY(radio->isChecked());
    }

    void pickersStoreOneFieldOfTheirRecord() {
        storeRaw("searchSettings",
                 R"({"startupBehavior":"Start new search","searchHistoryCount":9,)"
                 R"("searchByContent":true,"sortResults":{"relevance":{}}})");
        open();
        auto* search = page<SearchSettingsView>(SettingsTab::search);
        QCOMPARE(search->startupPicker()->selectedTag(), int(StartupBehavior::newSearch));
        QAbstractButton* foldersFirst = nullptr;
        for (QAbstractButton* button : search->sortPicker()->findChildren<QRadioButton*>())
            if (button->text() == QLatin1String("Folders first"))
                foldersFirst = button;
        QVERIFY(foldersFirst);
        // Clicking Folders first rewrites only sortResults; the history count of 9, content search
        // being on and the new-search startup all come through untouched.
        foldersFirst->click();
        const SearchSettingsData stored = settings->searchSettings();
        QCOMPARE(stored.sortResults, SortOption::foldersFirst);
        QCOMPARE(stored.searchHistoryCount, 9);
        QVERIFY(stored.searchByContent);
        QCOMPARE(stored.startupBehavior, StartupBehavior::newSearch);

        // A change made elsewhere shows at once; a case the picker does not offer shows
        // no choice.
        settings->setSortResults(SortOption::name);
        // Sorting by name has no radio in the picker, so no radio shows as chosen and the picker
        // reports tag -1.
        QCOMPARE(search->sortPicker()->selectedTag(), -1);
        settings->setSearchByContent(false);
        QVERIFY(!search->searchByContentToggle()->isChecked());
    }

    void everyHelpTextIsThere() {
        open();
        const QStringList texts = helpTexts();
        for (const char* expected :
             {"Browse file manager windows directly from Brindlequay",
              "Instantly bring selected files from active file manager window into Brindlequay",
              "Start with a clean search every time you launch Brindlequay",
              "Continue where you left off, keeping your previous search results and window state",
              "Show folders first while keeping the relavance",
              "Enable to search within file contents in addition to file names. This may slow "
              "down search performance.",
              "Set how many recent searches appear on the home screen"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // Exactly seven texts are expected, so a missing or an extra help text both fail.
        QCOMPARE(texts.size(), 7);
    }

    void generalTabControls() {
        // An Updater over the standard store with no other helpers. Its automatic-check flag is
        // turned on before the window opens, so the toggle starts checked.
        Updater updater({}, UserDefaults::standard(), nullptr, nullptr);
        updater.setAutomaticallyChecksForUpdates(true);
        updater.setFeedUrl(QUrl()); // none, whatever the build brings
        open(&updater);
        auto* general = page<GeneralSettingsView>(SettingsTab::general);
        for (const QString& name :
             {HotkeyNames::launchBrindlequay(), HotkeyNames::browseFinderWindows(),
              HotkeyNames::loadSelectedFilesFromFinder()})
            QVERIFY2(general->recorder(name), qPrintable(name));

        QCheckBox* updates = general->automaticUpdatesToggle();
        QVERIFY(updates->isChecked());
        // Without a feed nothing can be checked: the toggle is off limits, like "Check for
        // Updates"; configuring one makes it available.
        QVERIFY(!updates->isEnabled());
        updater.setFeedUrl(QUrl(QStringLiteral("https://updates.invalid/appcast.xml")));
        QVERIFY(updates->isEnabled());
        // The program's own record is kept from before the click to show that the toggle writes
        // only to the updater.
        const QByteArray appSettings = raw("appSettings");
        updates->click();
        QVERIFY(!updater.automaticallyChecksForUpdates());
        QCOMPARE(raw("appSettings"), appSettings); // nothing of the program's own records
        // The toggle keeps its own state from then on.
        updater.setAutomaticallyChecksForUpdates(true);
        QVERIFY(!updates->isChecked());
        QVERIFY(!general->automaticallyChecksForUpdates());

        general->showMenuBarIconToggle()->click();
        QVERIFY(!settings->showMenuBarIcon());
        // kFeedUrlKey is removed from the store so later tests do not start from the feed set
        // here.
        UserDefaults::standard().remove(Updater::kFeedUrlKey);
    }

    // Without a tray the toggle cannot show anything, and the usual way to quit is gone.
    void noTraySaidUnderTheTrayToggle() {
        open();
        auto* general = page<GeneralSettingsView>(SettingsTab::general);
        QCOMPARE(general->noTrayText(), QString()); // nobody has looked yet
        // TrayStatus is shared, and marking it missing updates the open view's text at once.
        TrayStatus::shared().setMissing(true);
        QVERIFY(general->noTrayText().startsWith(
            QStringLiteral("No tray is available on this desktop. To quit Brindlequay")));
        QVERIFY(general->noTrayText().contains(QStringLiteral("brindlequay --quit")));
        // Setting it back clears the text, and it also keeps later tests from inheriting a missing
        // tray.
        TrayStatus::shared().setMissing(false);
        QCOMPARE(general->noTrayText(), QString());

        // A window opened while none is there says so from the start.
        TrayStatus::shared().setMissing(true);
        // Reopening while the tray is missing shows the text from construction, not only after a
        // change.
        window.reset();
        open();
        QVERIFY(!page<GeneralSettingsView>(SettingsTab::general)->noTrayText().isEmpty());
        TrayStatus::shared().setMissing(false);
    }

    void loginItemSwitchWritesAndRemovesTheEntry() {
        open();
        LoginItemToggle* toggle =
            page<GeneralSettingsView>(SettingsTab::general)->loginItemToggle();
        // The switch is given this program path to use for the entry it writes.
        toggle->setProgram(QStringLiteral("/usr/bin/brindlequay"));
        QVERIFY(!toggle->isChecked());
        toggle->click();
        // QTRY_VERIFY waits for both the desktop file and the checked state, either of which may
        // follow the click later.
        QTRY_VERIFY(QFile::exists(LoginItem::desktopFilePath()) && toggle->isChecked());
        QVERIFY(LoginItem::isEnabled());
        toggle->click();
        QTRY_VERIFY(!QFile::exists(LoginItem::desktopFilePath()) && !toggle->isChecked());

        // The switch shows what is on disk each time it comes on screen.
        QVERIFY(!LoginItem::setEnabled(true, QStringLiteral("/usr/bin/brindlequay")));
        // Hiding and showing makes the switch read the entry again, so an entry written outside it
        // shows as on.
        toggle->hide();
        toggle->show();
        QTRY_VERIFY(toggle->isChecked());
    }

    void keysCloseTheWindow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // Both Ctrl+W and Escape must close the window.
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
    }
    void keysCloseTheWindow() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        open();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // From a control that has no use for the key, as from the window itself.
        QCheckBox* toggle =
            page<GeneralSettingsView>(SettingsTab::general)->showMenuBarIconToggle();
        toggle->setFocus();
        // The key is sent to the focused checkbox, so the window must act on it even while a child
        // control has focus.
        QTest::keyClick(toggle, Qt::Key(key), modifiers);
        QVERIFY(!window->isVisible());
    }

    void aListeningRecorderKeepsItsKeys() {
        open();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        ShortcutRecorder* recorder = page<GeneralSettingsView>(SettingsTab::general)
                                         ->recorder(HotkeyNames::browseFinderWindows());
        auto* field = recorder->findChild<QPushButton*>();
        // Clicking the recorder's field starts recording.
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier); // recorded, not a close
        QVERIFY(window->isVisible());
        // A click puts the field back to listening, so the Escape below meets a recording field.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Escape); // ends the listening only
        QVERIFY(window->isVisible());
        QVERIFY(!recorder->isRecording());
        // With nothing listening, Escape reaches the window and closes it.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        // The recorded Ctrl+W lives in the shared hotkey service, so it is cleared before later
        // tests.
        GlobalHotkeyService::shared().setShortcut(HotkeyNames::browseFinderWindows(), std::nullopt);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot with init() and cleanup() around
// it. The moc include supplies the generated Q_OBJECT code for this file's class.
QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
