/*
 * Checks ActionBarView: the buttons it shows for a selected file or home row, their labels, help
 * texts, tooltips and identities, how labels shrink or wrap to fit the width, and the keys that
 * press them. Each test gets a fresh ActionsFixture from init, with a list registered as the
 * results area and the bar below it. The PersistenceController lives as long as the test object,
 * so cleanup removes every favourite before the next test.
 */
#include "ActionsFixture.h"

#include "actions/Action.h"
#include "actions/ActionBarView.h"
#include "settings/SettingsButton.h"
#include "support/Texts.h"

#include <QListWidget>
#include <QPushButton>
#include <QSet>

// Lets AppActionCategory be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(AppActionCategory)

namespace {

// Each button's label in bar order; helps and identities do the same for their fields.
QStringList labels(const QList<ActionBarView::Button>& buttons) {
    return textsOf(buttons, &ActionBarView::Button::label);
}

QStringList helps(const QList<ActionBarView::Button>& buttons) {
    return textsOf(buttons, &ActionBarView::Button::help);
}

QStringList identities(const QList<ActionBarView::Button>& buttons) {
    return textsOf(buttons, &ActionBarView::Button::identity);
}

} // namespace

class ActionBarViewTest : public QObject {
    Q_OBJECT
    PersistenceController m_store{PersistenceController::defaultStorePath()};

    std::unique_ptr<ActionsFixture> f;
    QListWidget* list = nullptr;
    ActionBarView* bar = nullptr;
    int rowRuns = 0;

    // Builds a home row whose action only counts its runs in rowRuns, so a test can tell the row's
    // own run from a bar action. A given file is stored in data. The Browse and Remove tests
    // depend on it, and a row without one must do nothing.
    AppAction row(const QString& id, AppActionCategory category, const FilePtr& file = nullptr) {
        AppAction action{id,       id, std::nullopt, IconInfo::folder(),
                         category, {}, std::nullopt, [this] { ++rowRuns; }};
        if (file)
            action.data = file;
        return action;
    }
    // Marks the search as finished with that many hits and selects the first file. An empty list
    // selects nothing here.
    void showResults(const FileList& files, ResultType type = ResultType::search) {
        f->model.setResults(files, type);
        f->model.setSearchStatus(SearchStatus::results(files.size()));
        if (!files.isEmpty())
            f->model.setSelectedFile(files.first());
    }
    // Sends the key to the widget the fixture reports as focused, so a shortcut must work from
    // whichever widget has the keyboard.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(f->focusWidget(), Qt::Key(key), modifiers);
    }

private slots:
    void init() {
        rowRuns = 0;
        f = std::make_unique<ActionsFixture>(m_store.viewContext());
        list = new QListWidget(&f->window);
        f->layout->addWidget(list);
        f->focus->registerArea(list, FocusArea::results);
        bar = new ActionBarView(f->context(), f->selection);
        f->layout->addWidget(bar);
        QVERIFY(f->show());
    }
    void cleanup() {
        // Toggling a file with a favourite's path removes that favourite. The loop walks a copy
        // because toggling changes the model's list.
        const FavoriteList favorites = f->model.favorites();
        for (const FavoritePtr& favorite : favorites)
            f->model.toggleFavorite(File::make("x", *favorite->path(), true, {}, {}));
        f.reset();
    }

    void fileState() {
        const FilePtr file = ActionsFixture::makeFile(QStringLiteral("a.txt"));
        showResults({file});
        f->focus->setFocusedArea(FocusArea::results);
        QCOMPARE(labels(bar->buttons()),
                 (QStringList{"Open ↵", "Show in File Manager Ctrl+↵", "Preview Ctrl+Y",
                              "Favorite Ctrl+Super+T", "More... Ctrl+K"}));
        QCOMPARE(
            helps(bar->buttons()),
            (QStringList{"Open File/Folder ↵", "Show in File Manager Ctrl+↵", "Preview ⎵ or Ctrl+Y",
                         "Add to Favorites Ctrl+Super+T", "More Actions Ctrl+K"}));
        // With the search box focused, Preview's help drops the ⎵ key and keeps only Ctrl+Y.
        f->focus->setFocusedArea(FocusArea::search);
        QCOMPARE(helps(bar->buttons())[2], QStringLiteral("Preview Ctrl+Y"));
        // The drawn buttons follow, and none of them takes the keyboard.
        QCOMPARE(bar->buttonWidgets().size(), 5);
        QCOMPARE(bar->buttonWidgets()[2]->toolTip(), QStringLiteral("Preview Ctrl+Y"));
        for (QPushButton* button : bar->buttonWidgets())
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(bar->settingsButton()->toolTip(), QStringLiteral("Settings Ctrl+,"));
        QCOMPARE(bar->settingsButton()->accessibleName(), QStringLiteral("Settings Ctrl+,"));
        QCOMPARE(bar->settingsButton()->focusPolicy(), Qt::NoFocus);

        // No selection (an empty list, or a search before its first hit): no buttons.
        showResults({});
        // An empty result list and a search still running both leave no selection, so the bar
        // shows nothing.
        QVERIFY(bar->buttons().isEmpty());
        f->model.setSearchStatus(SearchStatus::searching());
        QVERIFY(bar->buttons().isEmpty());
        QVERIFY(bar->buttonWidgets().isEmpty());
    }

    void closeWindowOnlyAtTheWindowsTopLevel() {
        const FilePtr folder = ActionsFixture::makeFile(QStringLiteral("Shown"), true);
        // Close Window appears only for browseFinderWindows results while the model is at its
        // root; setRoot(false) removes it.
        showResults({folder}, ResultType::browseFinderWindows);
        QCOMPARE(labels(bar->buttons()),
                 (QStringList{"Open ↵", "Show in File Manager Ctrl+↵", "Preview Ctrl+Y",
                              "Close Window Ctrl+W", "Favorite Ctrl+Super+T", "More... Ctrl+K"}));
        QCOMPARE(helps(bar->buttons())[3], QStringLiteral("Close File Manager Window Ctrl+W"));
        f->model.setRoot(false);
        QVERIFY(!labels(bar->buttons()).contains("Close Window Ctrl+W"));
    }

    // The panel's bar keeps the key hints of the standard buttons: short of room, the
    // favourite button's keys go to its tooltip first, then the buttons wrap onto a
    // second row. Only a bar narrower than the panel drops every key (they stay in the
    // tooltips) rather than cut a label. No button runs into another or the settings
    // button.
    void labelsFitTheBar_data() {
        // Rows are counted as distinct button tops. At 1200 every label keeps its keys on one row.
        // At 800 only Favorite loses its keys, over two rows. At 360 every label but Open's loses
        // them, still over two rows.
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("rows");
        const QStringList all{"Open ↵",         "Show in File Manager Ctrl+↵",
                              "Preview Ctrl+Y", "Close Window Ctrl+W",
                              "Favorite",       "More... Ctrl+K"};
        QStringList full = all;
        full[4] = "Favorite Ctrl+Super+T";
        QTest::newRow("wide") << 1200 << full << 1;
        QTest::newRow("panel") << 800 << all << 2;
        QTest::newRow("narrow") << 360 << QStringList{"Open ↵",   "Show in File Manager",
                                                      "Preview",  "Close Window",
                                                      "Favorite", "More..."}
                                << 2;
    }
    void labelsFitTheBar() {
        QFETCH(int, width);
        QFETCH(QStringList, texts);
        QFETCH(int, rows);
        // The window is resized and shown before the results arrive, so the bar lays out its
        // buttons at the new width.
        f->window.resize(width, 500);
        QVERIFY(f->show());
        showResults({ActionsFixture::makeFile(QStringLiteral("Shown"), true)},
                    ResultType::browseFinderWindows);
        QStringList shown;
        QSet<int> tops;
        const QList<QPushButton*> buttons = bar->buttonWidgets();
        // New buttons show, and the bar takes its height, from the event loop.
        QTRY_VERIFY(std::all_of(buttons.cbegin(), buttons.cend(),
                                [](QPushButton* button) { return button->isVisible(); }));
        // The button geometries are final only after the bar has grown to its size hint.
        QTRY_VERIFY(bar->height() >= bar->sizeHint().height());
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            QPushButton* button = buttons[i];
            shown << button->text();
            // This is retried because a pending layout may still resize the button. The full text
            // must be narrower than the button, so no label is cut.
            QTRY_VERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
            const QRect place = button->geometry();
            QVERIFY2(place.right() < bar->settingsButton()->geometry().left(),
                     qPrintable(button->text()));
            QVERIFY2(place.left() >= 0 && place.bottom() < bar->height(),
                     qPrintable(button->text()));
            // Buttons on the same row must not touch: each one starts right of the previous one's
            // right edge.
            if (i > 0 && buttons[i - 1]->geometry().top() == place.top())
                QVERIFY(buttons[i - 1]->geometry().right() < place.left());
            tops << place.top();
        }
        QCOMPARE(shown, texts);
        QCOMPARE(tops.size(), rows);
        // The tooltips keep the full help with keys even where the labels drop them.
        QCOMPARE(buttons[3]->toolTip(), QStringLiteral("Close File Manager Window Ctrl+W"));
        QCOMPARE(buttons[4]->toolTip(), QStringLiteral("Add to Favorites Ctrl+Super+T"));
    }

    void homeState_data() {
        // Expected labels, helps and identities in bar order. The finder row's only button has an
        // empty help, and the app update row has no buttons.
        QTest::addColumn<QString>("id");
        QTest::addColumn<AppActionCategory>("category");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("helps");
        QTest::addColumn<QStringList>("identities");
        QTest::newRow("favourite")
            << "favorite_1" << AppActionCategory::favorites
            << QStringList{"Open ↵", "Browse →", "Remove Ctrl+Super+T"}
            << QStringList{"Open File/Folder ↵", "Browse File/Folder →",
                           "Remove from Favorite Ctrl+Super+T"}
            << QStringList{"favorite_favorite_1_open", "favorite_favorite_1_browse",
                           "favorite_favorite_1_remove"};
        QTest::newRow("more favourites")
            << "more_favorites" << AppActionCategory::favorites << QStringList{"Browse ↵"}
            << QStringList{"Browse Favorites ↵"} << QStringList{"favorite_more_favorites_browse"};
        QTest::newRow("recent search")
            << "recentSearch_1" << AppActionCategory::recentSearches << QStringList{"Search ↵"}
            << QStringList{"Search ↵"} << QStringList{"recentSearch_recentSearch_1"};
        QTest::newRow("finder") << "browseFinderWindows" << AppActionCategory::finder
                                << QStringList{"Browse ↵"} << QStringList{""}
                                << QStringList{"finderbrowseFinderWindows_browse"};
        QTest::newRow("update") << "appUpdate" << AppActionCategory::appUpdate << QStringList{}
                                << QStringList{} << QStringList{};
    }
    void homeState() {
        QFETCH(QString, id);
        QFETCH(AppActionCategory, category);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, helps);
        QFETCH(QStringList, identities);
        f->selection.setValue(row(id, category));
        f->focus->setFocusedArea(FocusArea::results);
        QCOMPARE(::labels(bar->buttons()), labels);
        QCOMPARE(::helps(bar->buttons()), helps);
        QCOMPARE(::identities(bar->buttons()), identities);
        QCOMPARE(bar->buttonWidgets().size(), labels.size());
        // Only while the list has the keyboard.
        f->focus->setFocusedArea(FocusArea::search);
        QVERIFY(bar->buttons().isEmpty());
        f->focus->setFocusedArea(FocusArea::results);
        f->selection.setValue(std::nullopt);
        QVERIFY(bar->buttons().isEmpty());
    }

    // The Right arrow presses Search, and only while that button is there.
    void rightArrowRunsTheRowOnlyWhileItsButtonExists() {
        f->selection.setValue(
            row(QStringLiteral("recentSearch_1"), AppActionCategory::recentSearches));
        f->focus->setFocusedArea(FocusArea::results);
        // With the list focused, Right runs the row once.
        press(Qt::Key_Right);
        QCOMPARE(rowRuns, 1);
        // Once the search box has the keyboard, the button is gone and Right reaches the line
        // edit. The row stays at one run and the caret moves from 0 to 1.
        f->searchBox->setText(QStringLiteral("ab"));
        f->focus->setFocusedArea(FocusArea::search);
        f->searchBox->setCursorPosition(0);
        press(Qt::Key_Right);
        QCOMPARE(rowRuns, 1);
        QCOMPARE(f->searchBox->cursorPosition(), 1);
    }

    // Ctrl+K reaches "More..." even from a focused line edit, whose own Ctrl+K would
    // delete to the end of the line.
    void commandKOpensThePalette() {
        const FilePtr file = ActionsFixture::makeFile(QStringLiteral("a.txt"));
        showResults({file});
        f->searchBox->setText(QStringLiteral("a.txt"));
        f->focus->setFocusedArea(FocusArea::search);
        f->searchBox->setCursorPosition(0);
        // The caret is at the start, where the line edit's own Ctrl+K would delete the whole text.
        // The unchanged text shows that the bar took the key.
        press(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(f->model.showActions());
        QCOMPARE(f->searchBox->text(), QStringLiteral("a.txt"));
        // With no file selected the button is absent and so is its shortcut.
        f->model.setShowActions(false);
        // With the palette closed and no file selected, Ctrl+K must leave showActions false.
        showResults({});
        press(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!f->model.showActions());
    }

    void browseListsTheFavouriteFolder() {
        const FilePtr folder = ActionsFixture::makeFile(QStringLiteral("Documents"), true);
        ActionsFixture::makeFile(QStringLiteral("Documents/inside.txt"));
        f->selection.setValue(
            row(QStringLiteral("favorite_d"), AppActionCategory::favorites, folder));
        f->focus->setFocusedArea(FocusArea::results);
        // Right on a favourite folder browses it. The search text becomes its path with a trailing
        // slash, its one file is listed, focus stays on the results and the row's own action does
        // not run.
        press(Qt::Key_Right);
        QCOMPARE(f->model.searchText(), QStringLiteral("~/Documents/"));
        QTRY_COMPARE(f->model.files().size(), 1);
        QCOMPARE(f->model.files()[0]->fileName(), QStringLiteral("inside.txt"));
        QCOMPARE(f->focus->focusedArea(), FocusArea::results);
        QCOMPARE(rowRuns, 0);
    }

    void browseAFavouriteFileListsThatFile() {
        const FilePtr file = ActionsFixture::makeFile(QStringLiteral("solo.txt"));
        f->selection.setValue(
            row(QStringLiteral("favorite_s"), AppActionCategory::favorites, file));
        f->focus->setFocusedArea(FocusArea::results);
        // For a file, the search text is its path without a slash, and the listing holds only that
        // file.
        press(Qt::Key_Right);
        QCOMPARE(f->model.searchText(), QStringLiteral("~/solo.txt"));
        QTRY_COMPARE(f->model.files().size(), 1);
        QCOMPARE(f->model.files()[0]->fileName(), QStringLiteral("solo.txt"));
    }

    // Pressed again on the kept (now stale) selection, Remove must not add it back.
    void removeNeverAddsTheFavouriteBack() {
        const FilePtr folder = ActionsFixture::makeFile(QStringLiteral("Fav"), true);
        f->model.toggleFavorite(folder);
        QCOMPARE(f->model.favorites().size(), 1);
        f->selection.setValue(
            row(QStringLiteral("favorite_f"), AppActionCategory::favorites, folder));
        f->focus->setFocusedArea(FocusArea::results);
        // Ctrl+Super+T removes the favourite. The selection still names it, so the second press
        // and the click on its Remove button check that Remove never toggles it back.
        press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(f->model.favorites().size(), 0);
        press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(f->model.favorites().size(), 0);
        QTest::mouseClick(bar->findChild<QPushButton*>("favorite_favorite_f_remove"),
                          Qt::LeftButton);
        QCOMPARE(f->model.favorites().size(), 0);
        // A row without a file does nothing.
        f->selection.setValue(row(QStringLiteral("favorite_g"), AppActionCategory::favorites));
        // For a row without a file, Browse must leave the search text empty.
        press(Qt::Key_Right);
        QCOMPARE(f->model.searchText(), QString());
    }
};

// Creates the application QTest needs and runs every private slot, with init and cleanup around
// each. The moc include supplies the Q_OBJECT code for this file's class.
QTEST_MAIN(ActionBarViewTest)
#include "ActionBarViewTest.moc"
