// The search box driven by real key presses through the keyboard monitor: the 300 ms
// debounce, blanks, browsing without searching, Tab and Shift-Tab, Up and Down, the
// clear button with Escape, and recording a recent search.
#include "LauncherFixture.h"

#include "core/FileSearch.h"
#include "core/FolderListing.h"
#include "core/ListingPool.h"
#include "core/PathHelpers.h"
#include "core/TypedPathLookup.h"
#include "launcher/BusyIndicator.h"

#include <QSemaphore>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Returns the page currently shown by the first stacked widget inside the view, its trailing slot.
// The tests compare it with the progress indicator, the clear button and page 2.
QWidget* trailing(FileSearchView& view) {
    return view.findChild<QStackedWidget*>()->currentWidget();
}

} // namespace

class SearchBoxTest : public LauncherTestCase {
    Q_OBJECT

private slots:
    // At start the keyboard is in the box, and the keyboard monitor routes keys to the search
    // view. The trailing slot shows page 2, neither progress nor the clear button.
    void startsInTheSearchBox() {
        QCOMPARE(f.focusedArea(), FocusArea::search);
        QCOMPARE(f.focusWidget(), &f.field());
        QCOMPARE(KeyboardMonitor::shared().focusedHandler()->id(),
                 QStringLiteral("FileSearchView"));
        QCOMPARE(f.field().placeholderText(), QStringLiteral("Search Files or Folders"));
        QCOMPARE(f.field().font().pixelSize(), 15);
        QCOMPARE(trailing(f.searchView()), f.searchView().findChild<QStackedWidget*>()->widget(2));
    }

    void threeQuickLettersStartOneSearchAfterTheLast() {
        SearchCounter searches(f.model());
        // Three letters typed quickly update the field and the model's text at once. No search
        // starts until the debounce runs out, and then exactly one search starts, for the full
        // text.
        f.type(QStringLiteral("alp"));
        QCOMPARE(f.field().text(), QStringLiteral("alp"));
        QCOMPARE(f.model().searchText(), QStringLiteral("alp"));
        QVERIFY(f.searchView().isSearchPending());
        QCOMPARE(searches.count, 0);
        QTRY_VERIFY(f.model().searchStatus().isResults());
        QCOMPARE(searches.count, 1);
        QCOMPARE(f.model().currentSearchedText(), QStringLiteral("alp"));
        QVERIFY(f.fileNamed(QStringLiteral("alpha.txt")));
        QVERIFY(f.fileNamed(QStringLiteral("alpine")));
        // Once results are in, the home screen is hidden and the result browser is shown.
        QCOMPARE(f.view->homeScreenSlot()->isVisible(), false);
        QVERIFY(f.browser().isVisible());
    }

    void progressShowsWhileSearching() {
        // The trailing slot follows the search status: searching shows the progress indicator, and
        // any results status, even 0, shows the clear button.
        f.model().setSearchStatus(SearchStatus::searching());
        QCOMPARE(trailing(f.searchView()),
                 static_cast<QWidget*>(f.searchView().progressIndicator()));
        f.model().setSearchStatus(SearchStatus::results(0));
        QCOMPARE(trailing(f.searchView()), static_cast<QWidget*>(f.searchView().clearButton()));
    }

    void emptyOrBlankTextBringsBackTheHomeScreen_data() {
        QTest::addColumn<bool>("blanks");
        QTest::newRow("deleted") << false;
        QTest::newRow("blanks") << true;
    }
    void emptyOrBlankTextBringsBackTheHomeScreen() {
        QFETCH(bool, blanks);
        f.type(QStringLiteral("alp"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        // Three Backspaces delete "alp". In the blanks row, two spaces typed afterwards are
        // dropped, so the field ends up empty either way and the home screen returns.
        for (int i = 0; i < 3; ++i)
            f.press(Qt::Key_Backspace);
        if (blanks)
            f.type(QStringLiteral("  "));
        QTRY_COMPARE(f.model().searchStatus(), SearchStatus::noResults());
        QCOMPARE(f.field().text(), QString());
        QCOMPARE(f.model().searchText(), QString());
        QVERIFY(f.view->homeScreenSlot()->isVisible());
        QCOMPARE(trailing(f.searchView()), f.searchView().findChild<QStackedWidget*>()->widget(2));
    }

    void blanksAroundAWordSearchTheWordAndStayInTheField() {
        // Blanks around a word are kept both in the searched text and in the field, unlike text
        // made only of blanks.
        f.type(QStringLiteral(" beta "));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        QCOMPARE(f.model().currentSearchedText(), QStringLiteral(" beta "));
        QVERIFY(f.fileNamed(QStringLiteral("beta.txt")));
        QCOMPARE(f.field().text(), QStringLiteral(" beta "));
    }

    void browsingWritesTheFolderPathWithoutSearching() {
        f.type(QStringLiteral("alpine"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        f.select(QStringLiteral("alpine"));
        f.press(Qt::Key_Down);
        QCOMPARE(f.focusedArea(), FocusArea::results);
        SearchCounter searches(f.model());
        // Right enters the folder, and its path is written into the model and the field, yet
        // waiting past the debounce starts no search.
        f.press(Qt::Key_Right);
        QTRY_VERIFY(!f.model().root());
        const QString shown = abbreviateHome(f.tree.at(QStringLiteral("alpine"))) + u'/';
        QCOMPARE(f.model().searchText(), shown);
        QCOMPARE(f.field().text(), shown);
        QTest::qWait(FileSearchView::kDebounceMs + 100);
        QCOMPARE(searches.count, 0);
        // While inside a folder, the back button replaces the mode icon. It takes no keyboard
        // focus but has a name for screen readers, and clicking it returns to the root.
        QVERIFY(f.searchView().backButton()->isVisible());
        QVERIFY(!f.searchView().modeIcon()->isVisible());
        QCOMPARE(f.searchView().backButton()->focusPolicy(), Qt::NoFocus);
        QVERIFY(!f.searchView().backButton()->accessibleName().isEmpty());
        f.searchView().backButton()->click();
        QTRY_VERIFY(f.model().root());
        QVERIFY(f.searchView().modeIcon()->isVisible());
    }

    void tabCompletesTheSelectionAndShiftTabClimbs() {
        f.type(QStringLiteral("alpine"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        f.select(QStringLiteral("alpine"));
        QCOMPARE(f.focusedArea(), FocusArea::search);
        // Tab completes the selected folder into the field with the caret at the end, and the
        // keyboard stays in the field.
        f.press(Qt::Key_Tab);
        const QString folder = abbreviateHome(f.tree.at(QStringLiteral("alpine"))) + u'/';
        QCOMPARE(f.field().text(), folder);
        QCOMPARE(f.field().cursorPosition(), folder.size());
        QCOMPARE(f.focusWidget(), &f.field());
        // The folder is then listed as a typed path, through the debounce.
        QTRY_VERIFY(f.fileNamed(QStringLiteral("peak.txt")));
        QVERIFY(f.fileNamed(QStringLiteral("valley")));

        // Shift-Tab climbs one level, to the tree root in which "alpine" sits.
        f.press(Qt::Key_Backtab, Qt::ShiftModifier);
        const QString above = abbreviateHome(f.tree.root()) + u'/';
        QCOMPARE(f.field().text(), above);
        QCOMPARE(f.focusWidget(), &f.field());
    }

    // However the field came to have its text selected, a completed path is typed on.
    void tabCompletionPutsTheCaretAtTheEnd_data() {
        QTest::addColumn<QString>("before"); // how the keyboard came to the field
        QTest::newRow("typed") << "typed";
        QTest::newRow("Up on the first row") << "up";
        QTest::newRow("Ctrl+F") << "find";
    }
    void tabCompletionPutsTheCaretAtTheEnd() {
        QFETCH(QString, before);
        f.type(QStringLiteral("alpine"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        f.select(QStringLiteral("alpine"));
        // Down then Up brings the keyboard back to the field with its text selected. Ctrl+F is the
        // other route to the field.
        if (before == u"up") {
            f.press(Qt::Key_Down);
            f.press(Qt::Key_Up);
        } else if (before == u"find") {
            f.press(Qt::Key_F, Qt::ControlModifier, QStringLiteral("f"));
        }
        QCOMPARE(f.focusWidget(), &f.field());
        f.press(Qt::Key_Tab);
        const QString folder = abbreviateHome(f.tree.at(QStringLiteral("alpine"))) + u'/';
        // Tab leaves no selection and puts the caret at the end, so a typed "v" is appended
        // instead of replacing the text.
        QCOMPARE(f.field().selectedText(), QString());
        QCOMPARE(f.field().cursorPosition(), folder.size());
        f.type(QStringLiteral("v"));
        QCOMPARE(f.field().text(), folder + u'v');
        QTRY_VERIFY(f.fileNamed(QStringLiteral("valley")));
    }

    void tabOnTheHomeScreenAndShiftTabOnAWordArePassedOn() {
        f.type(QStringLiteral("word"));
        // Shift-Tab on a plain word leaves the text as it was.
        f.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.model().searchText(), QStringLiteral("word"));
        // The Tab is sent straight to the handler before any results have arrived.
        KeyEvent tab{KeyEvent::Tab, 0, QStringLiteral("\t")};
        QVERIFY(f.searchView().handleKeyEvent(tab)); // no results yet: passed on
    }

    void downMovesToTheListAndUpComesBackOnTheFirstRow() {
        f.type(QStringLiteral("alp"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        // Down moves the keyboard into the list, and the keyboard monitor now routes keys to the
        // browser view.
        f.press(Qt::Key_Down);
        QCOMPARE(f.focusedArea(), FocusArea::results);
        QCOMPARE(f.focusWidget(), f.browser().list());
        QCOMPARE(KeyboardMonitor::shared().focusedHandler()->id(),
                 QStringLiteral("FileBrowserView"));
        // The list moves the selection itself on a plain Down.
        const FilePtr first = f.model().files().first();
        f.press(Qt::Key_Down);
        QCOMPARE(f.model().selectedFile(), f.model().files().at(1));
        f.press(Qt::Key_Up);
        QCOMPARE(f.model().selectedFile(), first);
        QCOMPARE(f.focusedArea(), FocusArea::results);
        // Up on the first row returns to the box with the whole text selected.
        f.press(Qt::Key_Up);
        QCOMPARE(f.focusedArea(), FocusArea::search);
        QCOMPARE(f.field().selectedText(), QStringLiteral("alp"));
        // Up in the box with the first row selected stays in the box...
        f.press(Qt::Key_Up);
        QCOMPARE(f.focusedArea(), FocusArea::search);
        // ...and with another row selected goes down to the list.
        f.model().setSelectedFile(f.model().files().at(1));
        f.press(Qt::Key_Up);
        QCOMPARE(f.focusedArea(), FocusArea::results);
    }

    void escapeClearsAndDropsThePendingText() {
        f.type(QStringLiteral("alp"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        SearchCounter searches(f.model());
        // The "h" starts a debounce that Escape has to cancel along with clearing the text.
        f.type(QStringLiteral("h"));
        QVERIFY(f.searchView().isSearchPending());
        f.press(Qt::Key_Escape);
        QCOMPARE(f.model().searchStatus(), SearchStatus::noResults());
        QCOMPARE(f.field().text(), QString());
        QVERIFY(!f.searchView().isSearchPending());
        // After waiting past the debounce no search has run, the status is still noResults and the
        // keyboard is still in the box.
        QTest::qWait(FileSearchView::kDebounceMs + 100);
        QCOMPARE(searches.count, 0);
        QCOMPARE(f.model().searchStatus(), SearchStatus::noResults());
        QCOMPARE(f.focusedArea(), FocusArea::search);
        // The clear button takes no focus and is named "Clear" for screen readers.
        QCOMPARE(f.searchView().clearButton()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(f.searchView().clearButton()->accessibleName(), QStringLiteral("Clear"));
    }

    // A search still running (a huge folder typed, a slow index) shows the progress
    // indicator instead of the clear button; Escape clears it all the same, and what the
    // search finds afterwards does not bring it back.
    void escapeWhileASearchRunsClearsIt_data() {
        // One row is a typed path whose listing blocks, and the other is a name search.
        QTest::addColumn<QString>("text");
        QTest::newRow("typed path still listing") << "/hung/folder/";
        QTest::newRow("name search") << "alp";
    }
    void escapeWhileASearchRunsClearsIt() {
        QFETCH(QString, text);
        QSemaphore mount; // released: the hung folder answers
        // Every typed path lookup waits on the semaphore before listing, so a typed path search
        // stays running until it is released.
        TypedPathLookup lookup(
            [&mount](const QString& typed) {
                mount.acquire();
                return filesForTypedPathNow(typed);
            },
            std::chrono::hours(1));
        f.service->setTypedPathLookup(&lookup);
        // On any exit, including a failed check, the guard releases the semaphore, waits for the
        // listing pool and flushes posted events. It then detaches the lookup before the local
        // object is destroyed.
        const auto answer = qScopeGuard([&] {
            mount.release();
            listingPool().waitForDone();
            QCoreApplication::sendPostedEvents();
            f.service->setTypedPathLookup(nullptr);
        });

        f.model().setSearchText(text);
        // The search is started directly through the service, so it is running without waiting for
        // the debounce.
        const SearchTask task = f.service->startSearch(text, &f.model());
        QCOMPARE(f.model().searchStatus(), SearchStatus::searching());
        QCOMPARE(trailing(f.searchView()),
                 static_cast<QWidget*>(f.searchView().progressIndicator()));
        // Escape clears the status and the field and cancels the running task.
        f.press(Qt::Key_Escape);
        QCOMPARE(f.model().searchStatus(), SearchStatus::noResults());
        QCOMPARE(f.field().text(), QString());
        QVERIFY(task.isCancelled());

        // The blocked lookup is let go. What the cancelled search finds afterwards must not bring
        // back results, text or the results view.
        mount.release();
        QTRY_VERIFY(task.isFinished());
        LauncherFixture::settle();
        QCOMPARE(f.model().searchStatus(), SearchStatus::noResults());
        QVERIFY(f.model().files().isEmpty());
        QCOMPARE(f.field().text(), QString());
        QVERIFY(f.view->homeScreenSlot()->isVisible());
    }

    // Typing in the preview sends the keyboard back to the panel; until it is there, what
    // is typed in the preview goes into the box and is searched.
    void typingWhileThePreviewKeepsTheKeyboardGoesIntoTheBox() {
        // A separate top-level window acts as the preview. It is activated so that it holds the
        // keyboard.
        QWidget preview;
        preview.show();
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        // Keys are sent to that window's handle, with the key code taken from the upper-case
        // letter and the text as typed.
        const auto typeInPreview = [&preview](const QString& letters) {
            for (const QChar c : letters)
                QTest::sendKeyEvent(QTest::Click, preview.windowHandle(),
                                    Qt::Key(c.toUpper().unicode()), QString(c), {});
            LauncherFixture::settle();
        };
        // While a preview is marked visible, letters typed in that window reach the box and are
        // searched.
        f.preview.visible = true;
        typeInPreview(QStringLiteral("Be"));
        QCOMPARE(f.field().text(), QStringLiteral("Be"));
        QTRY_COMPARE(f.model().currentSearchedText(), QStringLiteral("Be"));
        QVERIFY(f.fileNamed(QStringLiteral("beta.txt")));
        // Without a preview, a key for another window is that window's.
        f.preview.visible = false;
        // With no preview, the "t" stays with the other window, and the field keeps "Be".
        typeInPreview(QStringLiteral("t"));
        QCOMPARE(f.field().text(), QStringLiteral("Be"));
    }

    void movingToTheListRecordsTheTrimmedText() {
        f.type(QStringLiteral(" alp "));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        // Moving to the list records one stored search. The blanks typed around the text are
        // trimmed from it.
        f.press(Qt::Key_Down);
        auto fetched = f.store->viewContext().fetchAs<FileSearch>(FileSearch::fetchRequest());
        QCOMPARE(fetched.value.size(), 1);
        QCOMPARE(fetched.value.first()->searchText(), QStringLiteral("alp"));
    }

    void commandYTogglesThePreviewAndReturnOpens() {
        f.type(QStringLiteral("beta"));
        QTRY_VERIFY(f.model().searchStatus().isResults());
        // Ctrl+Y toggles the preview of the selected file, and Ctrl+Alt+Y opens it full screen.
        f.press(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(f.preview.visible);
        QCOMPARE(f.manager.previewFile(), f.model().selectedFile());
        f.press(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!f.preview.visible);
        f.press(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(f.preview.fullScreen);
        // Return opens the file even while the preview is full screen, and the field keeps its
        // text.
        f.press(Qt::Key_Return);
        QTRY_COMPARE(f.opened.opened(),
                     QList<QUrl>{QUrl::fromLocalFile(f.tree.at(QStringLiteral("beta.txt")))});
        QCOMPARE(f.field().text(), QStringLiteral("beta"));
    }
};

// QTEST_MAIN creates the application and runs the slots. The .moc include is needed for the
// Q_OBJECT class declared in this file.
QTEST_MAIN(SearchBoxTest)
#include "SearchBoxTest.moc"
