/*
 * Checks the fixed action catalogue, and which actions it lists for a file under different browser
 * states, without a desktop session. Each test builds a FileBrowserModel over the store opened at
 * the default path. It shapes that model through result type, root flag, favourites and results,
 * then either asks every action whether it shows or runs one action looked up by id. Favourites a
 * test adds are toggled off again before it ends, so the shared store is unchanged for the next
 * test. StdoutCapture catches what an action prints so the printed text can be compared.
 */
#include "actions/Action.h"
#include "core/FileBrowserModel.h"
#include "core/PersistenceController.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QTest>

namespace {

// Collects, in catalogue order, the titles of the actions whose show() accepts the file under the
// model's current state, so a test can compare the whole visible list at once.
QStringList listedTitles(const FileBrowserModel& model, const File& file) {
    QStringList titles;
    for (const Action& action : Action::allActions())
        if (action.show(model, file))
            titles << action.title;
    return titles;
}

// A linear search by id; an unknown id stops the run with qFatal instead of returning, so callers
// always get a real action.
const Action& actionWithId(const QString& id) {
    for (const Action& action : Action::allActions())
        if (action.id == id)
            return action;
    qFatal("no action %s", qPrintable(id));
}

// mkpath also succeeds when the folder already exists, so repeated runs reuse it; the File is
// marked as a folder with both trailing optionals left empty.
FilePtr makeFolder(const QString& name) {
    const QString path = QDir::home().filePath(name);
    QDir().mkpath(path);
    return File::make(name, path, true, std::nullopt, std::nullopt);
}

} // namespace

// The catalogue without a desktop session: its lists, and a copy that fails.
class ActionTest : public QObject {
    Q_OBJECT
    PersistenceController m_store{PersistenceController::defaultStorePath()};
private slots:
    void catalogue() {
        const QList<Action>& actions = Action::allActions();
        QStringList ids, icons, caps;
        for (const Action& action : actions) {
            ids << action.id;
            icons << action.icon;
            // No action in the catalogue limits itself to content types.
            QVERIFY(action.contentTypesSupported.isEmpty());
        }
        // Ids, icons and shortcuts are compared position by position, so the order of the nine
        // actions is itself under test; both close actions share an icon, and both favourite
        // actions share a shortcut.
        QCOMPARE(ids, (QStringList{"open", "show_in_finder", "close", "close_all", "quick_look",
                                   "copy", "add_favorite", "remove_favorite", "more"}));
        QCOMPARE(icons, (QStringList{"door.right.hand.open", "folder", "xmark.circle",
                                     "xmark.circle", "doc.text.magnifyingglass", "doc.on.doc",
                                     "star.fill", "star.slash.fill", "ellipsis"}));
        // Shortcuts are the Command bit with Shift or Control OR-ed in; entry i pairs with action
        // i, so open and more have none.
        const quint64 cmd = KeyEvent::Command;
        const QList<std::optional<KeyboardShortcut>> shortcuts{
            std::nullopt,
            KeyboardShortcut{"\r", cmd},
            KeyboardShortcut{"w", cmd},
            KeyboardShortcut{"w", cmd | KeyEvent::Shift},
            KeyboardShortcut{"y", cmd},
            KeyboardShortcut{"c", cmd},
            KeyboardShortcut{"t", cmd | KeyEvent::Control},
            KeyboardShortcut{"t", cmd | KeyEvent::Control},
            std::nullopt};
        // Indexes both lists together, relying on the nine ids already matched above.
        for (qsizetype i = 0; i < actions.size(); ++i)
            QCOMPARE(actions[i].shortcut, shortcuts[i]);
        // Equality is by id.
        Action renamed = actions[0];
        // Only the title changes, yet equality and hash still match, so both depend on the id
        // alone.
        renamed.title = QStringLiteral("Other");
        QCOMPARE(renamed, actions[0]);
        QCOMPARE(qHash(renamed), qHash(actions[0]));
    }

    // Each row is one browser state: whether the file is a folder, whether it starts as a
    // favourite, the result type as an int, whether the model is at its root, and the expected
    // titles in catalogue order.
    void listedActions_data() {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<int>("resultType");
        QTest::addColumn<bool>("root");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("searched file")
            << false << false << int(ResultType::search) << true
            << QStringList{"Open", "Show in File Manager", "Preview",
                           "Copy", "Add to Favorites",     "Stay tuned for more"};
        QTest::newRow("searched favourite folder")
            << true << true << int(ResultType::search) << true
            << QStringList{"Open", "Show in File Manager", "Copy", "Remove from Favorites",
                           "Stay tuned for more"};
        // Only a folder listed from file-manager windows at the root gains the two close-window
        // titles; the next row shows that leaving the root drops them.
        QTest::newRow("file-manager window's folder")
            << true << false << int(ResultType::browseFinderWindows) << true
            << QStringList{"Open",
                           "Show in File Manager",
                           "Close File Manager Window",
                           "Close All File Manager Windows",
                           "Copy",
                           "Add to Favorites",
                           "Stay tuned for more"};
        QTest::newRow("entered from a window")
            << true << false << int(ResultType::browseFinderWindows) << false
            << QStringList{"Open", "Show in File Manager", "Copy", "Add to Favorites",
                           "Stay tuned for more"};
        QTest::newRow("a file in the windows list")
            << false << false << int(ResultType::browseFinderWindows) << true
            << QStringList{"Open", "Show in File Manager", "Preview",
                           "Copy", "Add to Favorites",     "Stay tuned for more"};
    }
    void listedActions() {
        QFETCH(bool, isFolder);
        QFETCH(bool, favorite);
        QFETCH(int, resultType);
        QFETCH(bool, root);
        QFETCH(QStringList, titles);
        // A fresh model per row over the shared view context; favourites persist there, hence the
        // toggle back at the end.
        FileBrowserModel model(m_store.viewContext());
        // The plain file need not exist on disk; it is given size 3, and only non-folders are
        // offered Preview.
        const FilePtr file =
            isFolder ? makeFolder(QStringLiteral("Folder"))
                     : File::make("notes.txt", QDir::home().filePath("notes.txt"), false, 3, {});
        if (favorite)
            model.toggleFavorite(file);
        model.setResultType(ResultType(resultType));
        model.setRoot(root);
        QCOMPARE(listedTitles(model, *file), titles);
        if (favorite)
            model.toggleFavorite(file);
    }

    // A favourite stored under another text for the same folder does not count.
    void favouriteTestComparesExactPaths() {
        FileBrowserModel model(m_store.viewContext());
        const FilePtr folder = makeFolder(QStringLiteral("Exact"));
        model.toggleFavorite(folder);
        // Same folder with a trailing slash: the favourite check compares path texts, so this File
        // is not a favourite and is still offered Add to Favorites.
        const FilePtr sameWithSlash =
            File::make("Exact", folder->path() + QStringLiteral("/"), true, {}, {});
        QVERIFY(isFavorite(model, *folder));
        QVERIFY(!isFavorite(model, *sameWithSlash));
        QVERIFY(listedTitles(model, *sameWithSlash).contains("Add to Favorites"));
        model.toggleFavorite(folder);
        QVERIFY(!isFavorite(model, *folder));
    }

    void favouriteActionsToggle() {
        FileBrowserModel model(m_store.viewContext());
        const FilePtr folder = makeFolder(QStringLiteral("Toggled"));
        // Add and remove both go through the model, so running them in this order leaves the store
        // as it started.
        actionWithId("add_favorite").action(model, folder);
        QVERIFY(isFavorite(model, *folder));
        actionWithId("remove_favorite").action(model, folder);
        QVERIFY(!isFavorite(model, *folder));
    }

    void quickLookAndMoreChangeNothing() {
        FileBrowserModel model(m_store.viewContext());
        const FilePtr file = File::make("a.txt", QDir::home().filePath("a.txt"), false, 1, {});
        // Putting the file in the results gives a selected file, a file list and a search text to
        // check afterwards.
        model.setResults({file}, ResultType::search);
        const QString text = model.searchText();
        StdoutCapture out;
        actionWithId("quick_look").action(model, file);
        actionWithId("more").action(model, file);
        // Neither action prints anything, nor does it change the selection, files, favourites or
        // search text.
        QCOMPARE(out.text(), QString());
        QCOMPARE(model.selectedFile(), file);
        QCOMPARE(model.files().size(), 1);
        QCOMPARE(model.favorites().size(), 0);
        QCOMPARE(model.searchText(), text);
    }

    // Without a desktop session the clipboard cannot be written.
    void failedCopyPrintsItsMessage() {
        FileBrowserModel model(m_store.viewContext());
        const FilePtr file = File::make("a.txt", QDir::home().filePath("a.txt"), false, 1, {});
        StdoutCapture out;
        // The copy action prints its failure on stdout; the message is compared exactly, trailing
        // newline included.
        actionWithId("copy").action(model, file);
        QCOMPARE(out.text(), QStringLiteral("Error copying file to clipboard: Failed to write to "
                                            "clipboard.\n"));
    }
};

// The guiless main runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ActionTest)
#include "ActionTest.moc"
