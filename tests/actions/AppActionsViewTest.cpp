/*
 * Drives the home screen's action list inside an ActionsFixture window: which rows it builds from
 * updates, favourites, recent searches and the file-manager entries, how they look, and how keys,
 * clicks and screen readers work with them. init makes a fresh fixture and view before each test.
 * cleanup resets the two counts, deletes recent searches and removes every stored favourite, so
 * tests do not see each other's store state. Most tests show the window first, since focus moves
 * only count once it is active. The selection lives in the fixture's AppActionSelection and is
 * compared by id.
 */
#include "ActionsFixture.h"

#include "actions/ActionList.h"
#include "actions/ActionRowWidget.h"
#include "actions/AppActionsView.h"
#include "core/FolderListing.h"
#include "core/ListingPool.h"
#include "core/PathHelpers.h"
#include "core/PersistenceController.h"
#include "core/RecentSearchViewModel.h"
#include "platform/NotificationCenter.h"
#include "platform/store/UserDefaults.h"
#include "support/Texts.h"
#include "ui/Colors.h"
#include "ui/ElidedLabel.h"
#include "ui/KeyboardShortcutView.h"
#include "ui/NotificationNames.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

namespace {

// Projects rows onto their ids through textsOf, so a whole list compares in one QCOMPARE.
QStringList ids(const QList<AppAction>& rows) {
    return textsOf(rows, &AppAction::id);
}

QStringList titles(const QList<AppAction>& rows) {
    return textsOf(rows, &AppAction::title);
}

} // namespace

class AppActionsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ActionsFixture> f;
    // Once added to the fixture's layout the view belongs to its window, and it goes when cleanup
    // resets the fixture.
    AppActionsView* home = nullptr;

    void makeHome() {
        // The context is built now: later changes to fixture fields such as the hotkey or update
        // flags reach the view through its lambdas, but the file manager it uses is fixed at this
        // call.
        home = new AppActionsView(QStringLiteral("AppActionsView"), f->context(), f->selection);
        f->layout->addWidget(home);
    }
    // Gives an empty id when nothing is selected, so comparisons fail plainly instead of
    // dereferencing an empty value.
    QString selectedId() const {
        return f->selection.value() ? f->selection.value()->id : QString();
    }
    // The texts of the list's rows as shown: headers as they read, rows by title.
    QStringList shownRows() const {
        QStringList out;
        for (int i = 0; i < home->list()->count(); ++i) {
            QListWidgetItem* item = home->list()->item(i);
            // Selectable rows get a two-space indent and headers none, so one list shows both
            // order and sections; items drawn by a row widget carry empty text and are read by
            // their accessible text instead.
            out << (item->flags() & Qt::ItemIsSelectable ? QStringLiteral("  ") : QString()) +
                       (item->text().isEmpty() ? item->data(Qt::AccessibleTextRole).toString()
                                               : item->text());
        }
        return out;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to whichever widget holds focus in the window, so tests follow real focus moves
        // between the search box and the list.
        QTest::keyClick(f->focusWidget(), Qt::Key(key), modifiers);
    }
    static void deleteRecentSearches() {
        // Uses the shared controller's context, the same store the view reads recent searches
        // from.
        ManagedObjectContext& context = PersistenceController::shared().viewContext();
        for (const FileSearchPtr& search :
             context.fetchAs<FileSearch>(FileSearch::fetchRequest()).value)
            context.deleteObject(search);
        QVERIFY(!context.save());
    }
    // Favourites named 1 to n, each a folder in the home folder; the last is ordered highest.
    void addFavorites(int n) {
        for (int i = 1; i <= n; ++i)
            f->model.toggleFavorite(ActionsFixture::makeFile(QString::number(i), true));
    }

    // Showing seeds the default searches into an empty store; they go again here.
    void showWithOnlyTheFinderRows() {
        QVERIFY(f->show());
        deleteRecentSearches();
        // Clearing the selection before onAppear lets the view choose its default again, which
        // with only these rows is the windows row.
        f->selection.setValue(std::nullopt);
        home->onAppear();
    }

private slots:
    void init() {
        f = std::make_unique<ActionsFixture>();
        makeHome();
    }
    void cleanup() {
        // Puts the counts back to 3 favourites and 5 searches for the next test.
        f->settings.setFavoritesCount(3);
        f->settings.setSearchHistoryCount(5);
        f.reset();
        deleteRecentSearches();
        // A throwaway model lists every favourite the test left behind; the File built on each
        // stored path removes it, because favourites are matched by path and not by name.
        FileBrowserModel model;
        const FavoriteList favorites = model.favorites();
        for (const FavoritePtr& favorite : favorites)
            model.toggleFavorite(File::make("x", *favorite->path(), true, {}, {}));
    }

    // A fresh store: the two seeded searches, then the file-manager rows.
    void freshStore() {
        QVERIFY(f->show());
        // Two seeded searches and the two file-manager rows; the seeded pair's order is not fixed,
        // so their titles are sorted before comparing.
        const QList<AppAction> rows = home->buildActions();
        QCOMPARE(rows.size(), 4);
        QStringList seeded = titles(rows.mid(0, 2));
        seeded.sort();
        QCOMPARE(seeded, (QStringList{"~/Desktop", "~/Downloads"}));
        for (const AppAction& row : rows.mid(0, 2)) {
            QVERIFY(row.id.startsWith("recentSearch_"));
            QCOMPARE(row.category, AppActionCategory::recentSearches);
            QCOMPARE(row.icon.symbolName, QStringLiteral("magnifyingglass"));
            QVERIFY(row.secondaryTitle && !row.secondaryTitle->isEmpty());
            QVERIFY(std::holds_alternative<FileSearchPtr>(row.data));
        }
        QCOMPARE(titles(rows.mid(2)),
                 (QStringList{"File Manager Windows", "Selected Files from File Manager"}));
        QCOMPARE(ids(rows.mid(2)), (QStringList{"browseFinderWindows", "selectedFilesFromFinder"}));
        QCOMPARE(rows[2].icon.symbolName, QStringLiteral("macwindow.on.rectangle.rtl"));
        QCOMPARE(rows[3].icon.symbolName, QStringLiteral("macwindow.and.cursorarrow"));
        // A rebuild gives the same ids, so the selection survives it.
        QCOMPARE(ids(home->buildActions()), ids(rows));
        // With nothing chosen yet, the first built row is selected.
        QCOMPARE(selectedId(), rows[0].id);
        QCOMPARE(shownRows(),
                 (QStringList{"Recent Searches", "  " + rows[0].title, "  " + rows[1].title,
                              "File Manager", "  File Manager Windows",
                              "  Selected Files from File Manager"}));
        // Headers carry no selectable flag, which is also what shownRows uses for its indent.
        QCOMPARE(home->list()->item(0)->flags() & Qt::ItemIsSelectable, Qt::NoItemFlags);
        // The selected row's second line reads on the selection, in the selection's text
        // colour faded, whether the list has the keyboard or not.
        auto* selectedRow =
            qobject_cast<ActionRowWidget*>(home->list()->itemWidget(home->list()->item(1)));
        QVERIFY(selectedRow->isSelected());
        // The second line must reach the readable contrast against the selection fill, yet stay
        // below the contrast of the selection's main text; checked for both focus states, since
        // the palette depends on it.
        const auto secondLineReads = [selectedRow](bool hasKeyboard) {
            const QPalette drawn =
                Colors::listSelectionPalette(selectedRow->palette(), hasKeyboard);
            const QColor line =
                selectedRow->secondaryLabel()->palette().color(QPalette::WindowText);
            const QColor fill = Colors::selectionFill(drawn);
            return Colors::contrastRatio(line, fill) >= Colors::kReadableContrast &&
                   Colors::contrastRatio(line, fill) <
                       Colors::contrastRatio(drawn.color(QPalette::HighlightedText), fill);
        };
        QVERIFY(secondLineReads(false));
        // The arrows pass over the section headers.
        f->focus->setFocusedArea(FocusArea::results);
        // Focus moves to the list asynchronously, so the test waits for it.
        QTRY_VERIFY(home->list()->hasFocus());
        QVERIFY(secondLineReads(true));
        // From the first search, Down goes to the second search and Down again skips the File
        // Manager header to the windows row; Up skips it back.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(selectedId(), QStringLiteral("browseFinderWindows"));
        press(Qt::Key_Up);
        QCOMPARE(selectedId(), rows[1].id);
    }

    // One long title must not push the other rows' right-hand texts and caps off the panel.
    void longTitlesKeepEveryRowsRightSideInTheList() {
        QVERIFY(f->show());
        deleteRecentSearches();
        // The hotkey gives the windows row key caps, the third right-hand side checked below.
        f->finderWindowsHotkey = KeyboardShortcut{QStringLiteral("f"), KeyEvent::Option};
        const QString longTitle = QString(300, u'w');
        f->searchService.recordSearch(longTitle, PersistenceController::shared().viewContext(), 5);
        // A deeply nested favourite gets a long parent path as its second line.
        f->model.toggleFavorite(ActionsFixture::makeFile(
            QStringLiteral("Projects/Clients/Northwind/Quarterly Reports/2026/Drafts/Final/"
                           "Archive/Figures/Deep"),
            true));
        home->onAppear();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(); // the list lays its rows out a turn later
        const QWidget* viewport = home->list()->viewport();
        int checked = 0;
        for (int i = 0; i < home->list()->count(); ++i) {
            auto* row =
                qobject_cast<ActionRowWidget*>(home->list()->itemWidget(home->list()->item(i)));
            if (!row)
                continue;
            // Every row is exactly as wide as the viewport, so a long title cannot widen it.
            QCOMPARE(row->width(), viewport->width());
            QWidget* rightSide = row->secondaryLabel();
            if (!rightSide)
                rightSide = row->findChild<KeyboardShortcutView*>();
            if (!rightSide)
                continue;
            // The right-hand widget, second line or key caps, is mapped into viewport coordinates;
            // it must lie fully inside and reach to within one pixel of the right inset.
            const QRect shown(rightSide->mapTo(viewport, QPoint()), rightSide->size());
            QVERIFY2(viewport->rect().contains(shown), qPrintable(row->content().title));
            QVERIFY(shown.right() >= viewport->width() - ActionList::kHorizontalInset - 1);
            ++checked;
        }
        QCOMPARE(checked, 3); // the long search, the deep favourite, "Finder Windows"
        // The long title itself is shortened in the middle.
        for (int i = 0; i < home->list()->count(); ++i)
            if (auto* row =
                    qobject_cast<ActionRowWidget*>(home->list()->itemWidget(home->list()->item(i))))
                if (row->content().title == longTitle)
                    QVERIFY(row->titleLabel()->shownText().contains(QChar(0x2026)));
    }

    void onlyTheFinderRows() {
        deleteRecentSearches();
        // Without recent searches or favourites, only the file-manager section is built, and the
        // selection falls to its first row.
        home->onAppear();
        QCOMPARE(ids(home->buildActions()),
                 (QStringList{"browseFinderWindows", "selectedFilesFromFinder"}));
        QCOMPARE(shownRows(), (QStringList{"File Manager", "  File Manager Windows",
                                           "  Selected Files from File Manager"}));
        QCOMPARE(selectedId(), QStringLiteral("browseFinderWindows"));
    }

    void favouritesUpToTheLimitThenMore() {
        f->settings.setFavoritesCount(3);
        addFavorites(5);
        deleteRecentSearches();
        home->onAppear();
        QList<AppAction> rows = home->actionsInCategory(AppActionCategory::favorites);
        // With a limit of 3 and five favourites, the newest three show, followed by a More row.
        QCOMPARE(titles(rows), (QStringList{"5", "4", "3", "More..."}));
        QVERIFY(rows[0].id.startsWith("favorite_"));
        QCOMPARE(rows[0].icon, IconInfo::folder());
        QCOMPARE(rows[0].file()->path(), QDir::home().filePath("5"));
        QCOMPARE(rows[3].id, QStringLiteral("more_favorites"));
        QCOMPARE(rows[3].icon.symbolName, QStringLiteral("ellipsis.circle"));
        QCOMPARE(rows[0].secondaryTitle, std::nullopt); // directly in the home folder

        // Raising the limit to 5 shows all five and drops the More row.
        f->settings.setFavoritesCount(5);
        rows = home->actionsInCategory(AppActionCategory::favorites);
        QCOMPARE(titles(rows), (QStringList{"5", "4", "3", "2", "1"}));
        // A stored count the control never offers reads as the default.
        f->settings.setFavoritesCount(-1);
        QCOMPARE(titles(home->actionsInCategory(AppActionCategory::favorites)),
                 (QStringList{"5", "4", "3", "More..."}));
    }

    // A count Settings never offers, written into the settings file by hand, makes the
    // record unreadable: the home screen lists the default five of many stored searches.
    void storedCountBeyondItsControlListsTheDefault() {
        ManagedObjectContext& context = PersistenceController::shared().viewContext();
        const QDateTime start = QDateTime::currentDateTimeUtc(); // after the seeded two
        // Thirty searches one second apart: the newest is 29, so the default five run from 29 down
        // to 25.
        for (int i = 0; i < 30; ++i) {
            FileSearchPtr search = context.insert<FileSearch>(FileSearch::entityName);
            search->setSearchText(QString::number(i));
            search->setSearchDate(start.addSecs(i));
        }
        QVERIFY(!context.save());
        // Writes the raw settings record directly, bypassing AppSettings.
        UserDefaults::standard().setData(SearchSettingsData::key, R"({"searchHistoryCount":1000})");
        QVERIFY(f->show());
        home->onAppear();
        QCOMPARE(titles(home->actionsInCategory(AppActionCategory::recentSearches)),
                 (QStringList{"29", "28", "27", "26", "25"}));
    }

    void favouriteOfAFileInDocuments() {
        const FilePtr file = ActionsFixture::makeFile(QStringLiteral("Documents/notes.txt"));
        // Builds the row list afresh on each call; value(0) yields a default row while the list is
        // still empty.
        const auto favouriteRow = [this] {
            return home->actionsInCategory(AppActionCategory::favorites).value(0);
        };
        f->model.toggleFavorite(file);
        // The file is read off the UI thread; its kind is known once it has been.
        QTRY_COMPARE(favouriteRow().icon, IconInfo::text());
        const AppAction row = favouriteRow();
        QCOMPARE(row.title, QStringLiteral("notes.txt"));
        // The parent folder is shown relative to home, with a tilde.
        QCOMPARE(row.secondaryTitle, std::optional<QString>("~/Documents"));
        // A favourite whose file has gone, once read again as the screen comes up: empty
        // title, its stored kind's icon, no data.
        QVERIFY(QFile::remove(file->path()));
        home->onAppear();
        // Waits for the background re-read to clear the row's file.
        QTRY_COMPARE(favouriteRow().file(), nullptr);
        const AppAction gone = favouriteRow();
        QCOMPARE(gone.id, row.id);
        QCOMPARE(gone.title, QString());
        QCOMPARE(gone.secondaryTitle, std::nullopt);
        QCOMPARE(gone.icon, IconInfo::document());
        QCOMPARE(gone.file(), nullptr);
    }

    // A favourite on a mount that stopped answering: its file is read on a listing thread
    // while the keys go on through the home screen, whose row shows the stored name.
    void aHungFavouriteHoldsNoKey() {
        QSemaphore mount;
        std::atomic<bool> readOnTheUiThread = false;
        // The reader notes any run on the UI thread and blocks on the semaphore for hung.txt, so
        // that read cannot finish until it is released.
        home->setFavoriteReader([&](const QString& path) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                readOnTheUiThread = true;
            if (path.endsWith(QStringLiteral("hung.txt")))
                mount.acquire();
            return makeFile(QUrl::fromLocalFile(path));
        });
        f->model.toggleFavorite(ActionsFixture::makeFile(QStringLiteral("hung.txt")));
        QVERIFY(f->show());
        f->focus->setFocusedArea(FocusArea::results);
        // Down then two Ups are handled while the read is blocked; the last Up leaves the first
        // row for the search box.
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(f->focus->focusedArea(), FocusArea::search);
        // Until the read finishes, the row shows the stored name and the document icon.
        const AppAction waiting = home->actionsInCategory(AppActionCategory::favorites).value(0);
        QCOMPARE(waiting.title, QStringLiteral("hung.txt"));
        QCOMPARE(waiting.icon, IconInfo::document());
        // Releases several permits, so repeated reads of the same file also get through.
        mount.release(8);
        QTRY_COMPARE(home->actionsInCategory(AppActionCategory::favorites).value(0).icon,
                     IconInfo::text());
        QVERIFY(!readOnTheUiThread);
        // Later reads (the cleanup changes settings) must not reach this test's locals.
        home->setFavoriteReader(
            [](const QString& path) { return makeFile(QUrl::fromLocalFile(path)); });
        // Waits for the listing pool, so no read that captured this test's locals is still running
        // after they go out of scope.
        listingPool().waitForDone();
    }

    void parentFolderDisplayPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        // A trailing slash names the folder itself, so its parent is Documents; entries directly
        // in home or in / give empty text; a sibling of home that shares its prefix keeps its full
        // path, so home only matches as a whole path component.
        const QString home = homeDirectoryPath();
        QTest::newRow("in Documents") << home + "/Documents/a.txt"
                                      << "~/Documents";
        QTest::newRow("folder in Documents") << home + "/Documents/Sub/"
                                             << "~/Documents";
        QTest::newRow("directly in home") << home + "/a.txt"
                                          << "";
        QTest::newRow("beside home, same prefix") << home + "x/a.txt" << home + "x";
        QTest::newRow("in /Applications") << "/Applications/Calc.app"
                                          << "/Applications";
        QTest::newRow("directly in /") << "/opt"
                                       << "";
    }
    void parentFolderDisplayPath() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        const FilePtr file = File::make("x", path, path.endsWith('/'), {}, {});
        QCOMPARE(AppActionsView::parentFolderDisplayPath(file).value_or(QString()), shown);
        // A null file gives no value at all, unlike the empty text for a top-level entry.
        QCOMPARE(AppActionsView::parentFolderDisplayPath(nullptr), std::nullopt);
    }

    void updatePendingComesFirst() {
        // With an update pending, its row comes first under its own header and takes the
        // selection.
        f->updateAvailable = true;
        f->newVersion = QStringLiteral("2.0");
        QVERIFY(f->show());
        QList<AppAction> rows = home->buildActions();
        QCOMPARE(rows[0].id, QStringLiteral("appUpdate"));
        QCOMPARE(rows[0].title, QStringLiteral("Update to Brindlequay 2.0"));
        QCOMPARE(rows[0].icon.symbolName, QStringLiteral("square.and.arrow.down.fill"));
        QCOMPARE(shownRows().value(0), QStringLiteral("Updates"));
        QCOMPARE(selectedId(), QStringLiteral("appUpdate"));
        f->newVersion.reset();
        // With no version known, the title still ends in the space before it.
        QCOMPARE(home->buildActions()[0].title, QStringLiteral("Update to Brindlequay "));
        f->focus->setFocusedArea(FocusArea::results);
        // Return on the update row runs the update check exactly once.
        press(Qt::Key_Return);
        QCOMPARE(f->updateChecks, 1);
    }

    void returnRunsTheSelectedRow() {
        QVERIFY(f->show());
        f->focus->setFocusedArea(FocusArea::results);
        QCOMPARE(f->focusWidget(), home->list());
        const AppAction first = home->buildActions()[0];
        // With a modifier, Return is not the row's.
        press(Qt::Key_Return, Qt::ControlModifier);
        press(Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(f->model.searchText(), QString());
        // Keypad Enter counts as Return: it runs the first row, a recent search, which sets the
        // search text to its title.
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f->model.searchText(), first.title);
        // The search ran again and is the newest recent search.
        RecentSearchViewModel searches;
        searches.fetchRecentSearches(0);
        QCOMPARE(searches.fileSearches().value(0)->searchText(), std::optional(first.title));
        QCOMPARE(f->focus->focusedArea(), FocusArea::results);

        // With nothing selected, handleKeyEvent still returns a value that tests true.
        f->selection.setValue(std::nullopt);
        const auto passed = home->handleKeyEvent(KeyEvent{KeyEvent::Return, 0, "\r"});
        QVERIFY(passed);
    }

    void clickingARowRunsIt() {
        QVERIFY(f->show());
        const AppAction second = home->buildActions()[1];
        // Item 2 is the second search, since item 0 is the header; the click selects it, and the
        // search may finish after the click returns.
        QTest::mouseClick(home->list()->itemWidget(home->list()->item(2)), Qt::LeftButton);
        QCOMPARE(selectedId(), second.id);
        QTRY_COMPARE(f->model.searchText(), second.title);
    }

    void upOnTheFirstRowGoesToTheSearchBox() {
        showWithOnlyTheFinderRows();
        f->focus->setFocusedArea(FocusArea::results);
        QCOMPARE(selectedId(), QStringLiteral("browseFinderWindows"));
        press(Qt::Key_Down);
        QCOMPARE(selectedId(), QStringLiteral("selectedFilesFromFinder"));
        press(Qt::Key_Up);
        QCOMPARE(selectedId(), QStringLiteral("browseFinderWindows"));
        QCOMPARE(f->focusWidget(), home->list());
        // Shift-Up is the list's own.
        press(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(f->focusWidget(), home->list());
        // A plain Up on the first row moves focus both to the search box and in the focus state.
        press(Qt::Key_Up);
        QCOMPARE(f->focusWidget(), f->searchBox);
        QCOMPARE(f->focus->focusedArea(), FocusArea::search);
    }

    void searchBoxArrowUp() {
        showWithOnlyTheFinderRows();
        f->focus->setFocusedArea(FocusArea::search);
        QCOMPARE(selectedId(), QStringLiteral("browseFinderWindows"));
        // With the first row selected, the notification leaves focus in the search box; with a
        // later row selected, it moves focus to the list at that row.
        NotificationCenter::defaultCenter().post(NotificationNames::searchBoxArrowUpKeyEvent);
        QCOMPARE(f->focusWidget(), f->searchBox);
        f->selection.setValue(home->buildActions()[1]);
        NotificationCenter::defaultCenter().post(NotificationNames::searchBoxArrowUpKeyEvent);
        QCOMPARE(f->focusWidget(), home->list());
        QCOMPARE(home->list()->currentItem()->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Selected Files from File Manager"));
    }

    void finderRowsCarryTheRecordedHotkeys() {
        f->finderWindowsHotkey = KeyboardShortcut{"f", KeyEvent::Option};
        // reload rebuilds the rows and reads the hotkey through the context lambda each time.
        home->reload();
        const QList<AppAction> rows = home->actionsInCategory(AppActionCategory::finder);
        QCOMPARE(rows[0].shortcut, f->finderWindowsHotkey);
        QCOMPARE(rows[1].shortcut, std::nullopt);
        auto* widget = qobject_cast<ActionRowWidget*>(
            home->list()->itemWidget(home->list()->item(home->list()->count() - 2)));
        QVERIFY(widget);
        auto* caps = widget->findChild<KeyboardShortcutView*>();
        QVERIFY(caps);
        QCOMPARE(KeyboardShortcutView::keyLabels(caps->shortcut()), (QStringList{"Alt", "F"}));
        f->finderWindowsHotkey.reset();
        home->reload();
        // Flushing deferred deletions removes the old rows' key-cap widgets before they are
        // counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(home->actionsInCategory(AppActionCategory::finder)[0].shortcut, std::nullopt);
        QCOMPARE(home->list()->findChildren<KeyboardShortcutView*>().size(), 0);
    }

    // A screen reader hears the section titles as headings and each row with its second
    // line and its keys as description, the selected row as the focused one.
    void screenReaderHearsHeadingsAndSecondLines() {
        f->finderWindowsHotkey = KeyboardShortcut{"f", KeyEvent::Option};
        QVERIFY(f->show());
        const QList<AppAction> rows = home->buildActions();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(home->list());
        QCOMPARE(list->role(), QAccessible::List);
        // There is one accessible child per list item, headers included, so accessible indexes
        // match list rows.
        QCOMPARE(list->childCount(), home->list()->count());
        QStringList headings;
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->role() == QAccessible::Heading)
                headings << list->child(i)->text(QAccessible::Name);
        QCOMPARE(headings, (QStringList{"Recent Searches", "File Manager"}));

        QAccessibleInterface* search = list->child(1);
        QCOMPARE(search->role(), QAccessible::ListItem);
        QCOMPARE(search->text(QAccessible::Name), rows[0].title);
        QCOMPARE(search->text(QAccessible::Description), *rows[0].secondaryTitle);
        QVERIFY(search->state().selected);
        QAccessibleInterface* windows = list->child(home->list()->count() - 2);
        QCOMPARE(windows->text(QAccessible::Name), QStringLiteral("File Manager Windows"));
        // The key caps are read out as text in the description.
        QCOMPARE(windows->text(QAccessible::Description), QStringLiteral("Alt+F"));
        QCOMPARE(list->indexOfChild(windows), home->list()->count() - 2);

        f->focus->setFocusedArea(FocusArea::results);
        QTRY_VERIFY(home->list()->hasFocus());
        // Focus within the list lands on the selected row.
        QCOMPARE(list->focusChild(), search);
        QVERIFY(search->state().focused);
        // A rebuilt list is read afresh.
        home->reload();
        QCOMPARE(list->child(1)->text(QAccessible::Name), rows[0].title);
        f->finderWindowsHotkey.reset();
    }

    void moreListsAllFavouritesAndSelectsTheFirstNotShown() {
        f->settings.setFavoritesCount(3);
        addFavorites(5);
        QVERIFY(f->show());
        const QList<AppAction> favorites = home->actionsInCategory(AppActionCategory::favorites);
        // The last row is More...; running it lists every favourite as results.
        favorites.last().action();
        QTRY_COMPARE(f->model.resultType(), ResultType::favorites);
        // The favourites' files are read off the UI thread.
        QTRY_COMPARE(f->model.files().size(), 5);
        // The five favourites list newest first, and 5, 4 and 3 were already on the home screen,
        // so the first one not shown is 2, at index 3.
        QCOMPARE(f->model.selectedFile(), f->model.files()[3]);
        QCOMPARE(f->model.selectedFile()->fileName(), QStringLiteral("2"));
        QCOMPARE(f->focus->focusedArea(), FocusArea::results);
    }

    // Rebuilding keeps the row selected by id and announces nothing.
    void selectionSurvivesRebuildsSilently() {
        QVERIFY(f->show());
        f->focus->setFocusedArea(FocusArea::results);
        press(Qt::Key_Down);
        const QString id = selectedId();
        // Reload, appear and a new favourite each rebuild the list; none of them may emit changed,
        // and the selected id must stay the same.
        QSignalSpy changed(&f->selection, &AppActionSelection::changed);
        home->reload();
        home->onAppear();
        addFavorites(1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(selectedId(), id);
        QCOMPARE(home->list()->currentItem()->isSelected(), true);
    }

    void historyLimitChangeFetchesAgain() {
        QVERIFY(f->show());
        // The two seeded searches show; lowering the limit to 1 refetches right away.
        QCOMPARE(home->actionsInCategory(AppActionCategory::recentSearches).size(), 2);
        f->settings.setSearchHistoryCount(1);
        QCOMPARE(home->actionsInCategory(AppActionCategory::recentSearches).size(), 1);
    }

    void categories() {
        QStringList raw;
        for (AppActionCategory category : allAppActionCategories())
            raw << rawValue(category);
        // Raw values are the display names in category order, and the reverse lookup is
        // case-sensitive.
        QCOMPARE(raw, (QStringList{"Updates", "Favorites", "Recent Searches", "Finder"}));
        QCOMPARE(appActionCategory("Finder"), AppActionCategory::finder);
        QCOMPARE(appActionCategory("finder"), std::nullopt);
    }
};

// QTEST_MAIN runs a full application here, since the tests show widgets.
QTEST_MAIN(AppActionsViewTest)
#include "AppActionsViewTest.moc"
