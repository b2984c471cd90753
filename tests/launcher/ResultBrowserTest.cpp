// The result browser and its details pane driven with real key presses: each stage of
// the key table, closing file-manager windows, favourites, type-to-search in any script,
// the copy command, dragging rows out, and the details of a file.
#include "LauncherFixture.h"

#include "core/PathHelpers.h"
#include "core/StreamCapture.h"
#include "launcher/FailureLine.h"
#include "launcher/FileDetailsView.h"
#include "launcher/FileListModel.h"
#include "ui/CopyableText.h"
#include "ui/ElidedLabel.h"
#include "ui/FilePreviewView.h"

#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>

// Each private slot runs as its own test under QtTest, and a slot ending in _data supplies the
// rows that the slot of the same name reads with QFETCH. The helper above is private, so it is not
// run as a test.
class ResultBrowserTest : public LauncherTestCase {
    Q_OBJECT

    // Results for `text` with `selected` selected and the keyboard in the list.
    void inTheList(const QString& text, const QString& selected) {
        // The search comes first and the selection second, then the keyboard is moved into the
        // results. settle() lets the focus change take effect before it is checked. A failing
        // QCOMPARE here returns from this helper only: the calling test carries on, but it is
        // already marked as failed.
        f.searchFor(text);
        f.select(selected);
        f.view->setFocusedArea(FocusArea::results);
        LauncherFixture::settle();
        QCOMPARE(f.focusWidget(), f.browser().list());
    }

private slots:
    // Three rows give the modifiers held with Space and whether the preview should then be full
    // screen. Only the Alt row expects full screen, and Shift is expected to act like plain Space.
    void spaceTogglesThePreview_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("space") << Qt::KeyboardModifiers() << false;
        QTest::newRow("shift-space still toggles")
            << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("option-space full screen") << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    }
    // The same chord is pressed twice, and the second press must close what the first opened.
    // After closing, both the visible and full-screen flags are false whatever the modifiers were.
    void spaceTogglesThePreview() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, fullScreen);
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        // The third argument is the text the key carries. A press with text could be typed into
        // the search, which the last check below rules out.
        f.press(Qt::Key_Space, modifiers, QStringLiteral(" "));
        QVERIFY(f.preview.visible);
        QCOMPARE(f.preview.fullScreen, fullScreen);
        // The preview shows exactly the file selected in the list, not merely some file.
        QCOMPARE(f.manager.previewFile(), f.model().selectedFile());
        f.press(Qt::Key_Space, modifiers, QStringLiteral(" "));
        QVERIFY(!f.preview.visible);
        QVERIFY(!f.preview.fullScreen);
        // The search text is still "beta", so the space was not appended to it as a typed
        // character.
        QCOMPARE(f.model().searchText(), QStringLiteral("beta"));
    }

    void inFullScreenOnlyOptionSpaceActs() {
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        f.press(Qt::Key_Space, Qt::AltModifier, QStringLiteral(" "));
        QVERIFY(f.preview.fullScreen);
        // A plain Space goes straight to the browser's handler, skipping the key press path, while
        // the preview is full screen. The preview must stay visible afterwards.
        const KeyEvent space{KeyEvent::Space, 0, QStringLiteral(" ")};
        QVERIFY(f.browser().handleKeyEvent(space)); // passed on
        QVERIFY(f.preview.visible);
        // Only Alt-Space, the chord that opened full screen, closes it. That leaves both flags
        // false.
        f.press(Qt::Key_Space, Qt::AltModifier, QStringLiteral(" "));
        QVERIFY(!f.preview.visible);
        QVERIFY(!f.preview.fullScreen);
    }

    void withThePreviewOpenOptionArrowsBrowse() {
        inTheList(QStringLiteral("alp"), QStringLiteral("alpha.txt"));
        // The first row is selected explicitly so the at(1) expectations below hold whichever row
        // the helper selected.
        const FilePtr first = f.model().files().first();
        f.model().setSelectedFile(first);
        f.press(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(f.preview.visible);
        // With the preview open, Alt-Down moves the selection one row, and Alt-Up moves it back.
        f.press(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(f.model().selectedFile(), f.model().files().at(1));
        // The preview follows the selection.
        QCOMPARE(f.manager.previewFile(), f.model().files().at(1));
        f.press(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(f.model().selectedFile(), first);
        // A plain Down is the list's own.
        f.press(Qt::Key_Down);
        QCOMPARE(f.model().selectedFile(), f.model().files().at(1));
        // The second Ctrl+Y closes the preview and also clears the file the manager was
        // previewing.
        f.press(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!f.preview.visible);
        QVERIFY(!f.manager.previewFile());
    }

    void commandWClosesOnlyInTheListOfWindows() {
        const QString a = f.tree.at(QStringLiteral("alpine"));
        const QString b = f.tree.at(QStringLiteral("alpine/valley"));
        // The file manager is made to list windows and is given two, each showing one of the two
        // folders as a file URL.
        f.fileManager->setListsWindows(true);
        f.fileManager->setWindows(
            {{QStringLiteral("/org/example/Files/window/1"), {QUrl::fromLocalFile(a).toString()}},
             {QStringLiteral("/org/example/Files/window/2"), {QUrl::fromLocalFile(b).toString()}}});
        // In a search result list Command-W is passed on.
        inTheList(QStringLiteral("alpine"), QStringLiteral("alpine"));
        f.press(Qt::Key_W, Qt::ControlModifier);
        QVERIFY(f.fileManager->closedWindows().isEmpty());

        // Posting this notification switches the results to the open windows. QTRY_ macros retry
        // until the condition holds or their timeout passes, so the two rows may arrive later.
        NotificationCenter::defaultCenter().post(NotificationNames::browseFinderWindows);
        QTRY_COMPARE(f.model().files().size(), 2);
        QCOMPARE(f.model().resultType(), ResultType::browseFinderWindows);
        QTRY_COMPARE(f.focusedArea(), FocusArea::results);
        // The mode icon's accessible name identifies the windows mode to screen readers.
        QCOMPARE(f.searchView().modeIcon()->accessibleName(),
                 QStringLiteral("File Manager Windows"));
        f.model().setSelectedFile(f.model().files().first());
        // The path is taken before closing, so the check after the close can tell that the
        // remaining row is the other window.
        const QString closing = f.model().selectedFile()->path();
        f.press(Qt::Key_W, Qt::ControlModifier);
        // One Ctrl+W closes exactly one window and removes its row, and the list stays in the
        // windows mode instead of falling back to search results.
        QTRY_COMPARE(f.model().files().size(), 1);
        QCOMPARE(f.fileManager->closedWindows().size(), 1);
        QVERIFY(f.model().files().first()->path() != closing);
        QCOMPARE(f.model().resultType(), ResultType::browseFinderWindows);
    }

    void commandControlTTogglesAFavourite() {
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        // Ctrl+Meta+T is pressed twice: the count goes from 0 to 1 and back to 0. That makes it a
        // toggle, not an add.
        f.press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(f.model().favorites().size(), 1);
        f.press(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(f.model().favorites().size(), 0);
    }

    void returnOpensAndCommandReturnReveals() {
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        const QString path = f.tree.at(QStringLiteral("beta.txt"));
        // Return and keypad Enter both open the file, so two open calls are expected. Ctrl+Return
        // instead reveals the file through a single showItems call.
        f.press(Qt::Key_Return);
        QTRY_COMPARE(f.opened.opened(), QList<QUrl>{QUrl::fromLocalFile(path)});
        f.press(Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(f.opened.opened().size(), 2);
        f.press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(f.fileManager->showItemsCalls().size(), 1);
        // The URI is compared in its percent-encoded form, as produced by QUrl::toEncoded.
        QCOMPARE(f.fileManager->showItemsCalls().first().uris,
                 {QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())});
    }

    // Nothing opens files of its kind: the panel stays, says so under the list and prints
    // it; the next selection takes the line away.
    void returnOnAFileNothingOpensSaysSo() {
        // QTemporaryDir deletes the folder and the file when the test returns. The file is written
        // to disk so that Return acts on an existing file.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("mystery data.bqx"));
        QFile data(path);
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write(QByteArray("\x00\x01\x02\x03\xfe\xff", 6));
        data.close();
        const FilePtr mystery =
            File::make(QStringLiteral("mystery data.bqx"), path, false, std::nullopt, std::nullopt);
        // The file is made the only result, selected, with the keyboard in the list. This is set
        // directly instead of through a search.
        f.model().setResults({mystery}, ResultType::search);
        f.model().setSearchStatus(SearchStatus::results(1));
        f.model().setSelectedFile(mystery);
        f.view->setFocusedArea(FocusArea::results);
        LauncherFixture::settle();
        // The failure line starts hidden, so the visible line checked later comes from the Return.
        QVERIFY(!f.view->failureLine()->isVisible());

        // The message is expected in the failure line and also, followed by a single newline, as
        // the text errors.finish() returns.
        StreamCapture errors(stderr, folder.filePath(QStringLiteral("stderr")));
        f.press(Qt::Key_Return);
        const QString said = QStringLiteral("No application is set to open files of the kind "
                                            "“unknown” (application/octet-stream).");
        QTRY_COMPARE(f.view->failureLine()->text(), said);
        QVERIFY(f.view->failureLine()->isVisible());
        QCOMPARE(errors.finish(), said + u'\n');
        // Nothing was handed to the opener, and the panel stays where it was.
        QVERIFY(f.opened.opened().isEmpty());

        // Clearing the selection is enough to hide the failure line again.
        f.model().setSelectedFile(nullptr);
        QVERIFY(!f.view->failureLine()->isVisible());
    }

    void arrowsAndTabBrowseFolders() {
        inTheList(QStringLiteral("alpine"), QStringLiteral("alpine"));
        // A selected folder shows its entries in the right-hand column rather than the file
        // details. The entries have to arrive first.
        QTRY_VERIFY(!f.model().details().isEmpty());
        QCOMPARE(f.browser().detailColumn(), static_cast<QWidget*>(f.browser().detailList()));
        // Right enters the selected folder, so the model leaves its root level while the keyboard
        // stays in the list.
        f.press(Qt::Key_Right);
        QTRY_VERIFY(!f.model().root());
        QCOMPARE(f.focusedArea(), FocusArea::results);
        // Left climbs back out and restores both the selected folder and the original search text.
        f.press(Qt::Key_Left);
        QTRY_VERIFY(f.model().root());
        QCOMPARE(f.model().selectedFile()->fileName(), QStringLiteral("alpine"));
        QCOMPARE(f.model().searchText(), QStringLiteral("alpine"));

        // Tab enters the folder and hands the keyboard to the box, caret at the end: once
        // the folder's entries, listed off the UI thread, are there to enter.
        QTRY_VERIFY(!f.model().details().isEmpty() &&
                    f.model().details().first()->parent() == f.model().selectedFile());
        // Selecting the search text is switched on here so the checks after Tab can show that Tab
        // switches it off again and leaves no selection.
        f.model().setSelectSearchText(true);
        // The counter counts only searches started from this point on.
        SearchCounter searches(f.model());
        f.press(Qt::Key_Tab);
        QTRY_VERIFY(!f.model().root());
        // The expected text is the folder's path with the home directory abbreviated, plus a
        // trailing slash. The caret must sit after that slash.
        const QString folder = abbreviateHome(f.tree.at(QStringLiteral("alpine"))) + u'/';
        QCOMPARE(f.field().text(), folder);
        QCOMPARE(f.focusedArea(), FocusArea::search);
        QVERIFY(!f.model().selectSearchText());
        QCOMPARE(f.field().selectedText(), QString());
        QCOMPARE(f.field().cursorPosition(), folder.size());

        // The path reached the box after the keyboard did; once the box's delay has run
        // out it is still the entered folder, not a typed path's search of it.
        QTRY_VERIFY(!f.searchView().isSearchPending());
        LauncherFixture::settle();
        QCOMPARE(searches.count, 0);
        QVERIFY(!f.model().root());
        // The listed files are children of "alpine", so the model is showing the entered folder.
        QCOMPARE(f.model().files().first()->parent()->fileName(), QStringLiteral("alpine"));
        // Back in the list, Left returns to the results the folder was entered from.
        f.press(Qt::Key_Down);
        QCOMPARE(f.focusedArea(), FocusArea::results);
        f.press(Qt::Key_Left);
        QTRY_VERIFY(f.model().root());
        QCOMPARE(f.model().searchText(), QStringLiteral("alpine"));
        QCOMPARE(f.model().selectedFile()->fileName(), QStringLiteral("alpine"));
    }

    void tabOnAFileOnlyMovesTheKeyboard() {
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        // On a file, Tab only moves the keyboard: the model stays at its root and the search text
        // is untouched.
        f.press(Qt::Key_Tab);
        QCOMPARE(f.focusedArea(), FocusArea::search);
        QVERIFY(f.model().root());
        QCOMPARE(f.model().searchText(), QStringLiteral("beta"));
    }

    // The rows cover a Latin letter, a digit, an accented letter with its own key code, and a
    // Cyrillic letter sent as Key_unknown. In the Cyrillic row only the key's text identifies the
    // letter.
    void typingInTheListSearchesAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("latin letter") << int(Qt::Key_Q) << "q";
        QTest::newRow("digit") << int(Qt::Key_2) << "2";
        QTest::newRow("accented letter") << int(Qt::Key_Eacute) << "é";
        QTest::newRow("cyrillic letter") << int(Qt::Key_unknown) << "ж";
    }
    void typingInTheListSearchesAtOnce() {
        QFETCH(int, key);
        QFETCH(QString, text);
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        SearchCounter searches(f.model());
        // A letter pressed in the list moves the keyboard to the box and appends the letter to the
        // existing search.
        f.press(Qt::Key(key), Qt::NoModifier, text);
        QCOMPARE(f.focusedArea(), FocusArea::search);
        // The letter arrives once: in the search text, not typed again by the field.
        QCOMPARE(f.model().searchText(), QStringLiteral("beta") + text);
        QCOMPARE(f.field().text(), QStringLiteral("beta") + text);
        // At this instant the search is either still running or has already finished with the new
        // text. Either state is accepted.
        QVERIFY(f.model().searchStatus().kind == SearchStatus::Kind::searching ||
                f.model().currentSearchedText() == QStringLiteral("beta") + text);
        QTRY_COMPARE(f.model().currentSearchedText(), QStringLiteral("beta") + text);
        // One search for one letter: the search box does not search the text again.
        QTest::qWait(FileSearchView::kDebounceMs + 100);
        QCOMPARE(searches.count, 1);
    }

    void punctuationInTheListIsPassedOn() {
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        // Unlike the letters and digits above, a period pressed in the list leaves the keyboard in
        // the list and the search text unchanged.
        f.press(Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
        QCOMPARE(f.focusedArea(), FocusArea::results);
        QCOMPARE(f.model().searchText(), QStringLiteral("beta"));
    }

    void copyCommandPutsTheFileOnTheClipboard() {
        // The clipboard starts out holding plain text, so any URLs found on it afterwards were put
        // there by Ctrl+C.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        f.press(Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        QCOMPARE(mime->urls(), {QUrl::fromLocalFile(f.tree.at(QStringLiteral("beta.txt")))});
        // The "c" carried by the key press was not typed into the search.
        QCOMPARE(f.model().searchText(), QStringLiteral("beta"));
    }

    void rowsDragOutAsTheFileWithoutMove() {
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        FileListModel& rows = *f.browser().listModel();
        // Rows can be dragged out only as a copy or a link, never as a move.
        QCOMPARE(rows.supportedDragActions(), Qt::CopyAction | Qt::LinkAction);
        QVERIFY(!(rows.supportedDragActions() & Qt::MoveAction));
        // The caller owns the QMimeData that mimeData returns, so the unique_ptr deletes it.
        std::unique_ptr<QMimeData> mime(rows.mimeData({rows.index(0, 0)}));
        QCOMPARE(mime->urls(), {QUrl::fromLocalFile(f.tree.at(QStringLiteral("beta.txt")))});
        // The data also carries the x-special/gnome-copied-files format used by GNOME file
        // managers.
        QVERIFY(mime->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
        // Only favourites are reordered by dragging.
        QVERIFY(!rows.canDropMimeData(mime.get(), Qt::CopyAction, 0, 0, {}));
    }

    void favouritesReorderByDragAndStoreTheOrder() {
        // Two files from the "a" results are made favourites, and the list is then switched to
        // showing favourites.
        f.searchFor(QStringLiteral("a"));
        for (const QString& name : {QStringLiteral("alpha.txt"), QStringLiteral("beta.txt")})
            f.model().toggleFavorite(f.fileNamed(name));
        f.model().setResultType(ResultType::favorites);
        f.model().fetchFavorites();
        FileListModel& rows = *f.browser().listModel();
        QTRY_COMPARE(rows.rowCount(), 2); // the favourites' files are read off the UI thread
        const QString firstBefore = rows.fileAt(0)->fileName();
        std::unique_ptr<QMimeData> mime(rows.mimeData({rows.index(0, 0)}));
        // Dropping row 0 at row 2, past the last of the two rows, moves the first favourite to the
        // end. It therefore ends up at index 1.
        QVERIFY(rows.canDropMimeData(mime.get(), Qt::CopyAction, 2, 0, {}));
        rows.dropMimeData(mime.get(), Qt::CopyAction, 2, 0, {});
        QTRY_COMPARE(f.browser().listModel()->fileAt(1)->fileName(), firstBefore);
        // A new model on the store's view context reads the favourites back, which shows that the
        // new order was saved.
        FileBrowserModel reread(f.store->viewContext());
        QCOMPARE(reread.favorites().last()->path(), f.tree.at(firstBefore));
    }

    void rowsOfTheEntriesColumnDoNotReorderTheFavourites() {
        f.searchFor(QStringLiteral("a"));
        for (const QString& name : {QStringLiteral("alpine"), QStringLiteral("beta.txt")})
            f.model().toggleFavorite(f.fileNamed(name));
        f.model().setResultType(ResultType::favorites);
        f.model().fetchFavorites();
        FileListModel& rows = *f.browser().listModel();
        QTRY_COMPARE(rows.rowCount(), 2);
        // This reads the stored favourite paths through a fresh model. A favourite without a path
        // is recorded as an empty string.
        const auto stored = [this] {
            const FileBrowserModel reread(f.store->viewContext());
            QStringList paths;
            for (const FavoritePtr& favorite : reread.favorites())
                paths << favorite->path().value_or(QString());
            return paths;
        };
        const QStringList before = stored();
        QCOMPARE(before.size(), 2);
        // Selecting "alpine" fills the right-hand entries column. The wait for at least two rows
        // makes index 1 valid.
        f.select(QStringLiteral("alpine"));
        FileListModel& entries = *f.browser().detailListModel();
        QTRY_VERIFY(entries.rowCount() >= 2);
        // An entry dragged from the right-hand column onto the favourites.
        std::unique_ptr<QMimeData> mime(entries.mimeData({entries.index(1, 0)}));
        // A drop from the entries column is refused. Calling dropMimeData anyway must leave the
        // stored order exactly as before.
        QVERIFY(!rows.canDropMimeData(mime.get(), Qt::CopyAction, 0, 0, {}));
        rows.dropMimeData(mime.get(), Qt::CopyAction, 0, 0, {});
        LauncherFixture::settle();
        QCOMPARE(stored(), before);
    }

    void detailsOfAFile() {
        inTheList(QStringLiteral("beta"), QStringLiteral("beta.txt"));
        FileDetailsView& details = *f.browser().detailsView();
        // For a file, the right-hand column is the details view, not the entries list.
        QCOMPARE(f.browser().detailColumn(), static_cast<QWidget*>(&details));
        QCOMPARE(details.nameText()->text(), QStringLiteral("beta.txt"));
        QCOMPARE(details.pathText()->text(), f.model().selectedFile()->displayPath());
        QVERIFY(details.sizeRow()->isVisible());
        // beta.txt is 4 bytes, and its size is shown formatted with the same function that is
        // tested below.
        QCOMPARE(details.sizeText()->text(), FileDetailsView::formatSize(4));
        QCOMPARE(details.list()->maximumHeight(), 120);
        QCOMPARE(details.focusPolicy(), Qt::NoFocus);
        QCOMPARE(details.sizeRow()->label()->width(), 100);

        // A QPointer becomes null when its widget is deleted. The window becoming key replaces the
        // preview view, and sending DeferredDelete events runs pending deleteLater calls, so the
        // old view is gone and a new one exists.
        QPointer<QWidget> before = details.preview()->previewView();
        f.becomeKey();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before);
        QVERIFY(details.preview()->previewView());
    }

    // Sizes use decimal units: 1500 bytes gives "1.5 kB" and 2000000 gives "2.0 MB". The zero row
    // is QLocale's own SI formatting with one decimal, so it follows the locale.
    void sizesInDecimalUnits_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0)
                              << QLocale().formattedDataSize(0, 1, QLocale::DataSizeSIFormat);
        QTest::newRow("1500") << qint64(1500) << "1.5 kB";
        QTest::newRow("2 MB") << qint64(2000000) << "2.0 MB";
    }
    void sizesInDecimalUnits() {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(FileDetailsView::formatSize(bytes), shown);
    }

    void fileWithoutASizeHasNoSizeRow() {
        FileDetailsView details;
        // With std::nullopt as the fourth argument the size row is hidden, and with 0 it is shown,
        // so zero counts as a size. A path under home is shown starting with "~".
        details.setFile(File::make(QStringLiteral("x"), homeDirectoryPath() + "/Documents/x", false,
                                   std::nullopt, std::nullopt));
        QVERIFY(details.sizeRow()->isHidden());
        QCOMPARE(details.pathText()->text(), QStringLiteral("~/Documents/x"));
        details.setFile(File::make(QStringLiteral("y"), "/tmp/y", false, 0, std::nullopt));
        QVERIFY(!details.sizeRow()->isHidden());
    }

    void theListScrollsToTheSelection() {
        FileList many;
        // Sixty rows are enough to push the last row below the visible area of the list.
        for (int i = 0; i < 60; ++i)
            many << File::make(QStringLiteral("row-%1").arg(i),
                               QStringLiteral("/tmp/row-%1").arg(i), false, 1,
                               ContentType::plainText());
        f.model().setResults(many, ResultType::search);
        LauncherFixture::settle();
        QListView& list = *f.browser().list();
        const QModelIndex last = f.browser().listModel()->index(59, 0);
        QVERIFY(!list.viewport()->rect().contains(list.visualRect(last)));
        // The selection is set on the model, not by the keyboard, and the list still scrolls the
        // selected row into view.
        f.model().setSelectedFile(many.last());
        LauncherFixture::settle();
        QVERIFY(list.viewport()->rect().contains(list.visualRect(last)));
        // Selected; the current row, what a screen reader calls focused, waits for the
        // keyboard to come to the list.
        QVERIFY(list.selectionModel()->isSelected(last));
    }

    void noSelectionLeavesTheDetailColumnEmpty() {
        // When nothing matches there is no selection. The detail column then shows neither the
        // entries list nor the details view, and there are no items to copy.
        f.searchFor(QStringLiteral("nothing-matches-this"));
        QVERIFY(!f.model().selectedFile());
        QVERIFY(f.browser().detailColumn() != f.browser().detailList());
        QVERIFY(f.browser().detailColumn() != f.browser().detailsView());
        QVERIFY(!f.browser().copyItems());
    }
};

// QTEST_MAIN creates the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ResultBrowserTest)
#include "ResultBrowserTest.moc"
