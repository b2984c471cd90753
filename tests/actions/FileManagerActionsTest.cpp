/*
 * Runs the file actions against a fake file manager on a private D-Bus session bus, and checks
 * which windows close, which items are revealed and which files are opened. initTestCase starts
 * the bus once, makes it the session bus, and only then creates the fake and the FinderManager
 * wrapper; cleanupTestCase tears them down in the reverse order. Each test restarts the fake with
 * two windows, one per test folder, clears the recorded openings and builds a fresh fixture
 * pointed at the shared FinderManager. The store is kept for the whole run, so any favourite a
 * test adds is toggled off again before the test ends.
 */
#include "ActionsFixture.h"
#include "actions/Action.h"
#include "actions/ActionBarView.h"
#include "actions/AppActionsView.h"
#include "actions/FileActionResultsView.h"
#include "actions/FileActionsView.h"
#include "platform/Installed.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"

#include "support/RecordingApplication.h"
#include <QPushButton>

// What the actions do through the desktop: opening files, and the file manager's windows
// (a fake file manager on a bus of the test's own).
class FileManagerActionsTest : public QObject {
    Q_OBJECT
    PersistenceController m_store{PersistenceController::defaultStorePath()};

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakeFileManager> m_fileManager;
    // The one the close actions reach, on the test's bus.
    std::unique_ptr<Installed<FinderManager>> m_finder;
    std::unique_ptr<ActionsFixture> f;
    RecordingApplication m_opened;
    FilePtr m_first, m_second;

    // Finds an action by id among all actions. An unknown id stops the whole run with qFatal, so a
    // renamed id fails loudly instead of returning nothing.
    const Action& action(const QString& id) const {
        for (const Action& a : Action::allActions())
            if (a.id == id)
                return a;
        qFatal("no action %s", qPrintable(id));
    }
    // Sorted, so comparisons do not depend on the order in which the windows come back.
    QStringList shownPaths() const {
        QStringList paths;
        for (const FilePtr& file : f->model.files())
            paths << file->path();
        paths.sort();
        return paths;
    }
    // The model lists the two windows, the first selected, as the Finder-windows list does.
    void showWindows() {
        // waitFor blocks until the window list arrives from the fake over the bus.
        f->model.setResults(QCoro::waitFor(FinderManager::shared().getFinderWindows()),
                            ResultType::browseFinderWindows);
        f->model.setSearchStatus(SearchStatus::results(f->model.files().size()));
        QCOMPARE(shownPaths(), (QStringList{m_first->path(), m_second->path()}));
        // The selection is matched by path, because the model holds File objects built from the
        // bus reply, not m_first itself.
        for (const FilePtr& file : f->model.files())
            if (file->path() == m_first->path())
                f->model.setSelectedFile(file);
    }

private slots:
    void initTestCase() {
        m_bus = std::make_unique<PrivateSessionBus>();
        // A failure here in initTestCase stops every test, since none can run without the bus.
        QVERIFY2(m_bus->isRunning(), "dbus-daemon did not start");
        // This must come before the fake and the FinderManager are made, so that both use the
        // test's bus.
        m_bus->makeSessionBus();
        m_fileManager = std::make_unique<FakeFileManager>(m_bus->address());
        m_finder = std::make_unique<Installed<FinderManager>>();
        m_first = ActionsFixture::makeFile(QStringLiteral("First"), true);
        m_second = ActionsFixture::makeFile(QStringLiteral("Second"), true);
    }
    void cleanupTestCase() {
        m_finder.reset();
        m_fileManager.reset();
        m_bus.reset();
    }
    void init() {
        // Each test starts the fake again with both windows, each listing one folder's URL.
        QVERIFY(m_fileManager->start());
        m_fileManager->setListsWindows(true);
        m_fileManager->setWindows(
            {{QStringLiteral("/org/example/Files/window/1"), {m_first->url().toString()}},
             {QStringLiteral("/org/example/Files/window/2"), {m_second->url().toString()}}});
        // Cleared so that each test's list of opened URLs holds only its own.
        m_opened.clear();
        f = std::make_unique<ActionsFixture>(m_store.viewContext());
        // Points the fixture's window actions at the FinderManager reached over the test's bus.
        f->finderOverride = &FinderManager::shared();
    }
    void cleanup() {
        f.reset();
        m_fileManager->stop();
    }

    void closeShowsTheRemainingWindows() {
        showWindows();
        // Closing the selected first window leaves only the second listed. The check waits because
        // the list is refreshed asynchronously, and the result type stays on the windows list.
        action(QStringLiteral("close")).action(f->model, f->model.selectedFile());
        QTRY_COMPARE(shownPaths(), QStringList{m_second->path()});
        QCOMPARE(m_fileManager->closedWindows(), QStringList{"/org/example/Files/window/1"});
        QCOMPARE(f->model.resultType(), ResultType::browseFinderWindows);
    }

    void closeAllShowsNone() {
        showWindows();
        // close_all closes both windows and leaves the list empty.
        action(QStringLiteral("close_all")).action(f->model, f->model.selectedFile());
        QTRY_VERIFY(f->model.files().isEmpty());
        QCOMPARE(m_fileManager->closedWindows().size(), 2);
    }

    void actionBarClosesTheSelectedWindow() {
        auto* bar = new ActionBarView(f->context(), f->selection);
        f->layout->addWidget(bar);
        QVERIFY(f->show());
        showWindows();
        // The bar's close button is found by its object name, and clicking it closes the selected
        // window just as the close action does.
        auto* close = bar->findChild<QPushButton*>(QStringLiteral("close_window"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(shownPaths(), QStringList{m_second->path()});
        QCOMPARE(m_fileManager->closedWindows(), QStringList{"/org/example/Files/window/1"});
    }

    void showInFinderRevealsTheFile() {
        const FilePtr file = ActionsFixture::makeFile(QStringLiteral("First/inside.txt"));
        action(QStringLiteral("show_in_finder")).action(f->model, file);
        QTRY_COMPARE(m_fileManager->showItemsCalls().size(), 1);
        // The fake receives the file's URL in encoded form as the single URI to show.
        QCOMPARE(m_fileManager->showItemsCalls()[0].uris,
                 QStringList{QString::fromUtf8(file->url().toEncoded())});
    }

    void homeRowListsTheWindowsAndFocusesTheList() {
        auto* home =
            new AppActionsView(QStringLiteral("AppActionsView"), f->context(), f->selection);
        f->layout->addWidget(home);
        QVERIFY(f->show());
        f->focus->setFocusedArea(FocusArea::search);
        // The first finder-category home action lists the windows and moves focus from the search
        // field to the results.
        const AppAction windows = home->actionsInCategory(AppActionCategory::finder)[0];
        windows.action();
        QTRY_COMPARE(shownPaths(), (QStringList{m_first->path(), m_second->path()}));
        QCOMPARE(f->model.resultType(), ResultType::browseFinderWindows);
        QCOMPARE(f->focus->focusedArea(), FocusArea::results);
    }

    // Opening goes to the desktop's default application; the palette closes after it.
    void openFromThePaletteAndFromAFavouriteRow() {
        const FilePtr file = ActionsFixture::makeFile(QStringLiteral("open me.txt"));
        auto* palette = new FileActionsView(f->context());
        f->layout->addWidget(palette);
        f->searchBox->hide();
        QVERIFY(f->show());
        f->model.setResults({file}, ResultType::search);
        f->model.setSelectedFile(file);
        f->model.setShowActions(true);
        // The cast gives both sides of QTRY_COMPARE the same pointer type.
        QTRY_COMPARE(f->focusWidget(), static_cast<QWidget*>(palette->resultsView()));
        QTest::keyClick(f->focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(m_opened.opened(), QList<QUrl>{QUrl::fromLocalFile(file->path())});
        QVERIFY(!f->model.showActions());

        // Once the file is a favourite, the first favourites-category home action opens it as a
        // second recorded URL; toggling again afterwards removes the favourite from the shared
        // store.
        f->model.toggleFavorite(file);
        AppActionsView home(QStringLiteral("AppActionsView"), f->context(), f->selection);
        home.actionsInCategory(AppActionCategory::favorites)[0].action();
        QTRY_COMPARE(m_opened.opened().size(), 2);
        QCOMPARE(m_opened.opened()[1], QUrl::fromLocalFile(file->path()));
        f->model.toggleFavorite(file);
    }
};

QTEST_MAIN(FileManagerActionsTest)
#include "FileManagerActionsTest.moc"
