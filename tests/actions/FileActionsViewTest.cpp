/*
 * Drives the file actions palette with real key presses and mouse clicks in a fixture window, and
 * checks what it lists, where focus goes and what each action does to the shared model. Each test
 * starts from init, which builds a fresh fixture, adds a hidden palette to its layout and opens it
 * on one searched file through open, so every test begins with the list focused on the first
 * action. press sends keys to whichever widget holds focus, so one key can test the list or the
 * search field depending on where focus has gone. Several tests read the clipboard to see whether
 * the copy action ran, which is why cleanup clears it.
 */
#include "ActionsFixture.h"

#include "actions/FileActionResultsView.h"
#include "actions/FileActionSearchView.h"
#include "actions/FileActionsView.h"
#include "actions/SelectedFilesView.h"
#include "platform/NotificationCenter.h"
#include "support/Texts.h"
#include "ui/FileHeaderView.h"
#include "ui/NotificationNames.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Turns actions into their titles so a whole listed order can be compared in a single QCOMPARE.
QStringList titles(const QList<Action>& actions) {
    return textsOf(actions, &Action::title);
}

// With no mime data on the clipboard this returns an empty list instead of dereferencing null, so
// "nothing was copied" reads as isEmpty().
QList<QUrl> clipboardUrls() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->urls() : QList<QUrl>();
}

} // namespace

class FileActionsViewTest : public QObject {
    Q_OBJECT
    PersistenceController m_store{PersistenceController::defaultStorePath()};

    // Rebuilt in every init and dropped in cleanup, so no model state, favourite or focus carries
    // from one test to the next.
    std::unique_ptr<ActionsFixture> f;
    FileActionsView* palette = nullptr;
    FilePtr file;

    QListWidget* list() const { return palette->resultsView(); }
    QLineEdit* field() const { return palette->searchView()->field(); }
    // Gives an empty string when nothing is selected, so tests compare against QString() for the
    // no-selection case.
    QString selectedId() const {
        return palette->selectedAction() ? palette->selectedAction()->id : QString();
    }
    // The key goes to the widget that has focus at that moment, not to a fixed one, so a sequence
    // of presses follows focus as it moves between list and field.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(f->focusWidget(), Qt::Key(key), modifiers);
    }

    // Opens the palette on `selected` the way the launcher does.
    void open(const FilePtr& selected) {
        f->model.setResults({selected}, ResultType::search);
        f->model.setSelectedFile(selected);
        // Hiding before the model change makes every call go through the showing path again, even
        // when the palette is already up from an earlier open.
        palette->hide();
        f->model.setShowActions(true);
        palette->show();
        // This waits instead of comparing at once, because focus may reach the list only after
        // pending events have run.
        QTRY_COMPARE(f->focusWidget(), list());
    }

private slots:
    void init() {
        // The fixture works on the store's view context, so favourites toggled here go to that
        // store.
        f = std::make_unique<ActionsFixture>(m_store.viewContext());
        // The launcher hides the search screen while the palette is up.
        f->searchBox->hide();
        palette = new FileActionsView(f->context());
        palette->hide();
        f->layout->addWidget(palette);
        QVERIFY(f->show());
        file = ActionsFixture::makeFile(QStringLiteral("Documents/report.txt"));
        open(file);
    }
    void cleanup() {
        f.reset();
        // Clearing here keeps a copy made by one test from satisfying the clipboard check of the
        // next.
        QApplication::clipboard()->clear();
    }

    void opensOnTheFirstActionWithTheListFocused() {
        QCOMPARE(selectedId(), QStringLiteral("open"));
        QCOMPARE(list()->currentRow(), 0);
        QCOMPARE(f->focus->focusedArea(), FocusArea::results);
        QCOMPARE(field()->placeholderText(), QStringLiteral("Search actions"));
        // Six actions for a searched file, "Open" first, which is why the selection starts on the
        // "open" id.
        QCOMPARE(titles(palette->filteredActions()),
                 (QStringList{"Open", "Show in File Manager", "Preview", "Copy", "Add to Favorites",
                              "Stay tuned for more"}));
        QCOMPARE(palette->resultsView()->listedIds().size(), 6);
    }

    // "p" typed in the list goes to the field once, and the list shows the matches with
    // the first of them selected.
    void typingInTheListSearches() {
        press(Qt::Key_P);
        QCOMPARE(field()->text(), QStringLiteral("p"));
        QCOMPARE(f->focusWidget(), field());
        QCOMPARE(field()->cursorPosition(), 1);
        QCOMPARE(titles(palette->filteredActions()), (QStringList{"Open", "Preview", "Copy"}));
        QCOMPARE(selectedId(), QStringLiteral("open"));
        // Typing on in the field narrows further, case aside.
        QTest::keyClicks(field(), QStringLiteral("Y"));
        QCOMPARE(field()->text(), QStringLiteral("pY"));
        // Of the three "p" matches, only "Copy" contains "py", so the selection moves from open to
        // copy.
        QCOMPARE(titles(palette->filteredActions()), QStringList{"Copy"});
        QCOMPARE(selectedId(), QStringLiteral("copy"));
    }

    void returnInTheFieldSelectsTheFirstMatchThenRuns() {
        // "cop" leaves only Copy. The first Return moves focus to the list with that match
        // selected, and only the second Return runs it and closes the palette.
        press(Qt::Key_C);
        press(Qt::Key_O);
        press(Qt::Key_P);
        QCOMPARE(field()->text(), QStringLiteral("cop"));
        press(Qt::Key_Return);
        QCOMPARE(f->focusWidget(), list());
        QCOMPARE(selectedId(), QStringLiteral("copy"));
        QVERIFY(f->model.showActions());
        press(Qt::Key_Return);
        QVERIFY(!f->model.showActions());
        QCOMPARE(clipboardUrls(), QList<QUrl>{QUrl::fromLocalFile(file->path())});
    }

    // The highlighted action may not run once the search text has hidden it.
    void returnNeverRunsAHiddenAction() {
        // Three Downs from row 0 pass Show in File Manager and Preview and land on Copy.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(selectedId(), QStringLiteral("copy"));
        // "zz" matches no title, so the list empties and the selection clears with it.
        press(Qt::Key_Z);
        press(Qt::Key_Z);
        QVERIFY(palette->filteredActions().isEmpty());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(selectedId(), QString());
        // Down to the empty list, Return there: nothing runs, the palette stays.
        press(Qt::Key_Down);
        QCOMPARE(f->focusWidget(), list());
        press(Qt::Key_Return);
        QVERIFY(f->model.showActions());
        QVERIFY(clipboardUrls().isEmpty());
        // Up in the empty list goes back to the field with its text selected.
        press(Qt::Key_Up);
        QCOMPARE(f->focusWidget(), field());
        // selectSearchText reports true, and the field then has all of "zz" selected, ready to be
        // typed over.
        QVERIFY(palette->selectSearchText());
        QCOMPARE(field()->selectedText(), QStringLiteral("zz"));
    }

    void upInTheList() {
        press(Qt::Key_Down);
        // "show_in_finder" is the id behind the "Show in File Manager" row.
        QCOMPARE(selectedId(), QStringLiteral("show_in_finder"));
        press(Qt::Key_Up);
        QCOMPARE(selectedId(), QStringLiteral("open"));
        QCOMPARE(f->focusWidget(), list());
        // Up from row 0 moves focus to the field but leaves the selection on open.
        press(Qt::Key_Up);
        QCOMPARE(f->focusWidget(), field());
        QCOMPARE(selectedId(), QStringLiteral("open"));
        // Down in the field goes back to the list without moving the selection.
        press(Qt::Key_Down);
        QCOMPARE(f->focusWidget(), list());
        QCOMPARE(selectedId(), QStringLiteral("open"));
    }

    // Up in the field posts the notification; the list takes focus unless its first row
    // is the selected one.
    void upInTheField() {
        // The spy records every post to the default centre; posted[0][0] is the first argument of
        // the first post, the notification name.
        QSignalSpy posted(&NotificationCenter::defaultCenter(), &NotificationCenter::posted);
        press(Qt::Key_Down);
        // Focus goes to the field while the selection stays on row 1.
        f->focus->setFocusedArea(FocusArea::search);
        QCOMPARE(f->focusWidget(), field());
        press(Qt::Key_Up);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted[0][0].toString(), NotificationNames::searchBoxArrowUpKeyEvent);
        QCOMPARE(f->focusWidget(), list());
        QCOMPARE(selectedId(), QStringLiteral("show_in_finder"));
        press(Qt::Key_Up);
        QCOMPARE(selectedId(), QStringLiteral("open"));
        press(Qt::Key_Up);
        QCOMPARE(f->focusWidget(), field());
        // With the first row selected, Up in the field leaves focus there.
        press(Qt::Key_Up);
        // The count rises to 2 here but not at the Up before it, which was pressed in the list;
        // only Up in the field posts, whether or not focus then moves.
        QCOMPARE(posted.count(), 2);
        QCOMPARE(f->focusWidget(), field());
    }

    void escapeClosesWithoutRunning() {
        press(Qt::Key_Escape);
        QVERIFY(!f->model.showActions());
        QVERIFY(clipboardUrls().isEmpty());
        // Escape neither copies nor adds a favourite.
        QCOMPARE(f->model.favorites().size(), 0);
    }

    void backButton() {
        QPushButton* back = palette->searchView()->backButton();
        // The back button takes no keyboard focus and is reached by mouse; its accessible name
        // gives it a label for assistive tools.
        QCOMPARE(back->focusPolicy(), Qt::NoFocus);
        QVERIFY(!back->accessibleName().isEmpty());
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(!f->model.showActions());
    }

    void shortcutsOfListedActions() {
        // From the field too: Command-C is the row's, not the field's copy.
        f->focus->setFocusedArea(FocusArea::search);
        press(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!f->model.showActions());
        QCOMPARE(clipboardUrls(), QList<QUrl>{QUrl::fromLocalFile(file->path())});

        open(file);
        // Control with Meta and T toggles the favourite. The next opening lists "Remove from
        // Favorites" instead of the add title, and the same shortcut then removes it.
        press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
        QVERIFY(!f->model.showActions());
        QCOMPARE(f->model.favorites().size(), 1);
        open(file);
        QVERIFY(titles(palette->filteredActions()).contains("Remove from Favorites"));
        press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(f->model.favorites().size(), 0);
    }

    void shortcutsOfUnlistedActionsDoNothing() {
        // "Close File Manager Window" is not listed for a searched file.
        press(Qt::Key_W, Qt::ControlModifier);
        QVERIFY(f->model.showActions());
        // Narrowed to "Open": the copy shortcut is not bound any more.
        press(Qt::Key_O);
        press(Qt::Key_P);
        press(Qt::Key_E);
        QCOMPARE(titles(palette->filteredActions()), QStringList{"Open"});
        // Once Copy is filtered out, its Control-C shortcut no longer fires, and the palette stays
        // open.
        press(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(f->model.showActions());
        QVERIFY(clipboardUrls().isEmpty());
    }

    void quickLookTogglesThePreviewAndCloses() {
        // Control-Y previews the file and closes the palette; opening again and pressing it hides
        // the preview and clears the preview file.
        press(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!f->model.showActions());
        QCOMPARE(f->previewManager.previewFile(), file);
        QVERIFY(PreviewPanel::shared()->isVisible());
        open(file);
        press(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!PreviewPanel::shared()->isVisible());
        QCOMPARE(f->previewManager.previewFile(), nullptr);
    }

    void stayTunedOnlyCloses() {
        // Five Downs from row 0 reach row 5, the last listed action.
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Down);
        QCOMPARE(selectedId(), QStringLiteral("more"));
        press(Qt::Key_Return);
        QVERIFY(!f->model.showActions());
        QCOMPARE(f->model.favorites().size(), 0);
        // Running "more" only closes the palette; favourites and the selected file stay as they
        // were.
        QCOMPARE(f->model.selectedFile(), file);
    }

    void clickingARowRunsIt() {
        // Row 3 is Copy. The click goes to the row's item widget, and the check waits because the
        // action may run only after the click's events are processed.
        QListWidgetItem* copy = list()->item(3);
        QTest::mouseClick(list()->itemWidget(copy), Qt::LeftButton);
        QTRY_VERIFY(!f->model.showActions());
        QCOMPARE(selectedId(), QStringLiteral("copy"));
        QCOMPARE(clipboardUrls(), QList<QUrl>{QUrl::fromLocalFile(file->path())});
    }

    // Each opening starts afresh.
    void reopeningStartsAfresh() {
        // A typed letter and Escape, then a new open: the field is empty again and the first
        // action is selected.
        press(Qt::Key_C);
        press(Qt::Key_Escape);
        open(file);
        QCOMPARE(field()->text(), QString());
        QCOMPARE(selectedId(), QStringLiteral("open"));
    }

    void withoutASelectedFile() {
        // With no selected file the palette lists nothing.
        f->model.setSelectedFile(nullptr);
        QVERIFY(palette->filteredActions().isEmpty());
        QCOMPARE(list()->count(), 0);
        f->focus->setFocusedArea(FocusArea::search);
        // Return in the field still moves focus to the empty list but runs nothing.
        press(Qt::Key_Return);
        QCOMPARE(f->focusWidget(), list());
        // Even performing an action directly, with no file selected, leaves the palette open.
        palette->performAction(Action::allActions().last());
        QVERIFY(f->model.showActions());
    }

    void footerShowsTheSelectedFile() {
        // The footer follows the model: it shows the file only while actions are shown and a file
        // is selected, and hides itself otherwise.
        SelectedFilesView footer(f->model);
        QVERIFY(footer.showsFile());
        QCOMPARE(footer.header()->file(), file);
        f->model.setShowActions(false);
        QVERIFY(!footer.showsFile());
        QVERIFY(footer.isHidden());
        f->model.setShowActions(true);
        f->model.setSelectedFile(nullptr);
        QVERIFY(!footer.showsFile());
        QCOMPARE(footer.header()->file(), nullptr);
    }
};

QTEST_MAIN(FileActionsViewTest)
#include "FileActionsViewTest.moc"
