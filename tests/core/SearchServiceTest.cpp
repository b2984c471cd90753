// The search service over a real index of a fixture tree: batches into the model,
// stale requests, cancellation, replacement by a newer search, typed paths, content
// search, and the index's crawl rules following the stored path rules.
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/IndexRulesSync.h"
#include "core/PathHelpers.h"
#include "core/PersistenceController.h"
#include "core/TypedPathLookup.h"
#include "platform/IndexFixture.h"
#include "support/FileNames.h"

#include <QSignalSpy>

namespace {

// Reduces a result list to its names, in the model's order, so assertions can compare it with a
// QStringList literal.
QStringList names(const FileList& files) {
    return fileNames(files);
}

} // namespace

// Each test gets a fresh store, model, rules sync and service from init, all built over the one
// index that initTestCase fills once; f outlives them all.
class SearchServiceTest : public QObject {
    Q_OBJECT
    IndexFixture f;
    std::unique_ptr<PersistenceController> m_store;
    std::unique_ptr<FileBrowserModel> m_model;
    TypedPathLookup m_typedPaths;
    // The tests never call it; it is kept from init to cleanup so that rules written by storeRules
    // can reach the index, which indexRulesFollowTheStoredPathRules relies on.
    std::unique_ptr<IndexRulesSync> m_indexRules;
    std::unique_ptr<FileSearchService> m_service;
    // Counts init calls so each test opens its own store file, store1.sqlite, then store2.sqlite
    // and so on.
    int m_number = 0;

    FileBrowserModel& model() { return *m_model; }
    FileSearchService& service() { return *m_service; }

    // Writes the rules to app storage as the record that fromRules derives; nothing here applies
    // them to the index directly.
    void storeRules(const PathRules& rules) {
        CodableAppStorage<SearchFiltersSettingsData>().setWrappedValue(
            SearchFiltersSettingsData::fromRules(rules));
    }

    // Runs one search to its completion; returns how many batches reached the model.
    int searchToEnd(const QString& text, int perNotification = 100) {
        // The batch size set here stays on the service's query for any later search in the same
        // test.
        service().query().query().setBatchSize(perNotification);
        int batches = 0;
        int completions = 0;
        service().search(
            text, m_model.get(), [&] { ++batches; }, [&] { ++completions; });
        // QTRY_COMPARE returns from the enclosing function on failure, which cannot compile in a
        // function returning int, so it runs inside a void lambda; the failure is still recorded.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 20000); }();
        // The short wait and then the exact comparison catch a second completion that arrives
        // late.
        QTest::qWait(50);
        [&] { QCOMPARE(completions, 1); }();
        return batches;
    }

private slots:
    // Builds the shared tree once: 30 alpha files, 250 omega files so one search spans many
    // batches, two beta hits, two needle files, and a decoy in the excluded folder. It then waits
    // until the index finds both needle files, so no test starts against a half-built index.
    void initTestCase() {
        for (int i = 0; i < 30; ++i)
            f.make(QStringLiteral("set-a/alpha-%1.txt").arg(i));
        for (int i = 0; i < 250; ++i)
            f.make(QStringLiteral("set-o/omega-%1.dat").arg(i));
        f.make(QStringLiteral("set-b/beta-one.txt"));
        // The trailing slash makes a folder, which foldersFirstAppliesToTheFinalList expects to
        // come first.
        f.make(QStringLiteral("set-b/beta-two/"));
        // plain-name.txt has the word only in its content and needle-name.txt only in its name;
        // contentSearchFollowsTheSetting tells these two apart.
        f.make(QStringLiteral("set-c/plain-name.txt"), "there is a needle here");
        f.make(QStringLiteral("set-c/needle-name.txt"), "nothing");
        // It matches alpha but sits in the folder excluded below, so the first test can check that
        // it never shows.
        f.make(QStringLiteral("skip/alpha-hidden.txt"));
        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.search(QStringLiteral("needle"), {}, true).size() == 2, 20000);
        // Only the tree is searched; the "skip" folder is excluded.
        storeRules({{f.root(), true}, {f.at(QStringLiteral("skip")), false}});
    }

    // A new store file per test keeps one test's saved state from reaching the next; every service
    // shares the fixture's index and the one m_typedPaths.
    void init() {
        m_store = std::make_unique<PersistenceController>(
            f.temp.filePath(QStringLiteral("store%1.sqlite").arg(++m_number)));
        m_model = std::make_unique<FileBrowserModel>(m_store->viewContext());
        m_indexRules = std::make_unique<IndexRulesSync>(*f.index);
        m_service = std::make_unique<FileSearchService>(f.index.get(), m_typedPaths);
    }
    // Tears down in the reverse order of init, then clears the search settings so sort and content
    // options set by one test do not carry over.
    void cleanup() {
        m_service.reset();
        m_indexRules.reset();
        m_model.reset();
        m_store.reset();
        CodableAppStorage<SearchSettingsData>().setWrappedValue({});
    }

    // With a batch size of 10, the 30 alpha files arrive as three batches. The model grows 10, 20,
    // 30 while still searching, and the selection stays on the first file throughout. The old list
    // stays until the first batch arrives.
    void hitsArriveInBatchesThenAsResults() {
        model().setSearchText(QStringLiteral("alpha ")); // the request is the trimmed text
        // A previous result list lets the test see that it is replaced only when hits arrive, not
        // when the search starts.
        model().setResults({File::make("old", "/old", false, std::nullopt, std::nullopt)},
                           ResultType::search);
        QList<qsizetype> seen;
        QList<bool> searching;
        service().query().query().setBatchSize(10);
        bool done = false;
        service().search(
            QStringLiteral("alpha"), m_model.get(),
            [&] {
                seen << model().files().size();
                searching << (model().searchStatus() == SearchStatus::searching());
                QCOMPARE(model().selectedFile(), model().files().first());
            },
            [&] { done = true; });
        QCOMPARE(model().searchStatus(), SearchStatus::searching());
        QCOMPARE(names(model().files()), QStringList{"old"}); // until the first hits are there
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(seen, (QList<qsizetype>{10, 20, 30}));
        QCOMPARE(searching, (QList<bool>{true, true, true}));
        QCOMPARE(model().searchStatus(), SearchStatus::results(30));
        // The model keeps the text as it stood in the box, trailing space included, although the
        // service searched for the trimmed alpha.
        QCOMPARE(model().currentSearchedText(), QStringLiteral("alpha "));
        QVERIFY(!names(model().files()).contains(QStringLiteral("alpha-hidden.txt")));
        // Observation of the index has stopped once completion has come.
        QVERIFY(!service().query().isObserving());
    }

    // The two beta hits fit in one batch of 100; the point is that the final list puts the folder
    // beta-two before beta-one.txt.
    void foldersFirstAppliesToTheFinalList() {
        CodableAppStorage<SearchSettingsData>().modify(
            [](auto& s) { s.sortResults = SortOption::foldersFirst; });
        model().setSearchText(QStringLiteral("beta"));
        searchToEnd(QStringLiteral("beta"));
        QCOMPARE(names(model().files()), (QStringList{"beta-two", "beta-one.txt"}));
        QVERIFY(model().files().first()->isDirectory());
        QCOMPARE(model().searchStatus(), SearchStatus::results(2));
    }

    // Zero hits give no batch notification, but completion still comes, and the model shows an
    // empty list as results rather than falling back to browsing.
    void noHitsShowAnEmptyList() {
        model().setSearchText(QStringLiteral("zzqqzz"));
        QCOMPARE(searchToEnd(QStringLiteral("zzqqzz")), 0);
        QCOMPARE(model().searchStatus(), SearchStatus::results(0));
        QVERIFY(model().files().isEmpty());
        QVERIFY(model().showsResults());
    }

    // The model's text no longer matches the requested alpha, so the call completes synchronously
    // without running a query. The model keeps the two beta results, and runCount stays at the
    // single beta run.
    void staleRequestIsDropped() {
        model().setSearchText(QStringLiteral("beta"));
        searchToEnd(QStringLiteral("beta"));
        model().setSearchText(QStringLiteral("something else"));
        bool done = false;
        service().search(QStringLiteral("alpha"), m_model.get(), {}, [&] { done = true; });
        QVERIFY(done); // at once
        QCOMPARE(model().searchStatus(), SearchStatus::results(2));
        QCOMPARE(model().files().size(), 2);
        QCOMPARE(service().query().runCount(), 1u);
    }

    // Cancelling inside the first batch callback ends the task at its next batch. Only that batch
    // of 10 reaches the model, completion still comes exactly once, and the query neither runs nor
    // observes afterwards.
    void cancelledSearchStopsAtItsNextBatch() {
        model().setSearchText(QStringLiteral("alpha"));
        service().query().query().setBatchSize(10);
        int batches = 0, completions = 0;
        const SearchTask task = service().startSearch(
            QStringLiteral("alpha"), m_model.get(),
            [&] {
                if (++batches == 1)
                    service().searchTask()->cancel();
            },
            [&] { ++completions; });
        // startSearch hands back the same task that the service holds as its current one.
        QCOMPARE(service().searchTask(), task);
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 20000);
        // The wait gives any late batch or second completion time to show up before the counts are
        // checked.
        QTest::qWait(200);
        QCOMPARE(batches, 1);
        QCOMPARE(completions, 1);
        QVERIFY(task.isFinished());
        QCOMPARE(model().files().size(), 10);
        QVERIFY(!service().query().isRunning());
        QVERIFY(!service().query().isObserving());
    }

    // Cancelling right after startSearch, before the index has answered, stops the query at once.
    // Completion still comes once, and with no batches the model shows zero results.
    void searchCancelledWhileWaitingEndsAtOnce() {
        model().setSearchText(QStringLiteral("alpha"));
        int batches = 0, completions = 0;
        const SearchTask task = service().startSearch(
            QStringLiteral("alpha"), m_model.get(), [&] { ++batches; }, [&] { ++completions; });
        task.cancel(); // before the index has answered
        QVERIFY(!service().query().isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 20000);
        QTest::qWait(200);
        QCOMPARE(batches, 0);
        QCOMPARE(model().searchStatus(), SearchStatus::results(0));
    }

    // A beta search started from inside the first omega batch callback replaces the omega search,
    // which then gets no further batch. Both completions still arrive, and the model ends up with
    // the beta hits and text.
    void newerSearchReplacesARunningOne() {
        model().setSearchText(QStringLiteral("omega"));
        service().query().query().setBatchSize(10);
        int oldBatches = 0, oldCompletions = 0, newCompletions = 0;
        service().startSearch(
            QStringLiteral("omega"), m_model.get(),
            [&] {
                if (++oldBatches != 1)
                    return;
                // The user types on: the caller starts the next search right here.
                model().setSearchText(QStringLiteral("beta"));
                service().startSearch(QStringLiteral("beta"), m_model.get(), {},
                                      [&] { ++newCompletions; });
            },
            [&] { ++oldCompletions; });
        QTRY_COMPARE_WITH_TIMEOUT(newCompletions, 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(oldCompletions, 1, 20000);
        QTest::qWait(200);
        QCOMPARE(oldBatches, 1);
        QStringList shown = names(model().files());
        // Sorted because only which beta hits appear is checked here, not their order.
        shown.sort();
        QCOMPARE(shown, (QStringList{"beta-one.txt", "beta-two"}));
        QCOMPARE(model().searchStatus(), SearchStatus::results(2));
        QCOMPARE(model().currentSearchedText(), QStringLiteral("beta"));
    }

    // Text that starts with a tilde or a slash is treated as a path: the home folder itself, a
    // prefix of an entry there in a different letter case, and the root, whose listing is expected
    // to contain usr.
    void typedPathsAreListedNotSearched_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expectedEntry");
        QTest::newRow("lone tilde") << "~"
                                    << "home-entry.txt";
        QTest::newRow("tilde and a prefix") << "~/HOME-e"
                                            << "home-entry.txt";
        QTest::newRow("lone slash") << "/"
                                    << "usr";
    }
    // The home entry is created first so the tilde rows have something to list. The listing
    // arrives with no batch notification, as search results, and without running an index query.
    void typedPathsAreListedNotSearched() {
        QFETCH(QString, text);
        QFETCH(QString, expectedEntry);
        QFile entry(homeDirectoryPath() + QStringLiteral("/home-entry.txt"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.close();
        model().setSearchText(text);
        QCOMPARE(searchToEnd(text), 0);
        QVERIFY(names(model().files()).contains(expectedEntry));
        QCOMPARE(model().searchStatus(), SearchStatus::results(model().files().size()));
        QCOMPARE(model().resultType(), ResultType::search);
        QCOMPARE(service().query().runCount(), 0u);
    }

    // Only plain-name.txt holds needle in its content, so it appears only in the row that searches
    // by content.
    void contentSearchFollowsTheSetting_data() {
        QTest::addColumn<bool>("byContent");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("names only") << false << QStringList{"needle-name.txt"};
        QTest::newRow("names and content")
            << true << QStringList{"needle-name.txt", "plain-name.txt"};
    }
    void contentSearchFollowsTheSetting() {
        QFETCH(bool, byContent);
        QFETCH(QStringList, expected);
        // Waits again for the content index to find both needle files, so a slow index cannot fail
        // the second row.
        QTRY_VERIFY_WITH_TIMEOUT(f.search(QStringLiteral("needle"), {}, true).size() == 2, 20000);
        CodableAppStorage<SearchSettingsData>().modify(
            [&](auto& s) { s.searchByContent = byContent; });
        model().setSearchText(QStringLiteral("needle"));
        searchToEnd(QStringLiteral("needle"));
        QStringList shown = names(model().files());
        shown.sort();
        QCOMPARE(shown, expected);
    }

    // Adds ~/extra as an included rule and waits for the index to pick up homeonly-file.txt; the
    // service must then find it. The last step restores the initTestCase rules for the tests that
    // follow.
    void indexRulesFollowTheStoredPathRules() {
        // A folder under the home folder, named with "~" in the rule, joins the index
        // when the rules are written.
        QDir().mkpath(homeDirectoryPath() + QStringLiteral("/extra"));
        QFile file(homeDirectoryPath() + QStringLiteral("/extra/homeonly-file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Before the rule is written, the file is not in the index.
        QVERIFY(f.search(QStringLiteral("homeonly")).isEmpty());
        storeRules({{f.root(), true},
                    {f.at(QStringLiteral("skip")), false},
                    {QStringLiteral("~/extra"), true}});
        QTRY_COMPARE_WITH_TIMEOUT(f.search(QStringLiteral("homeonly")).size(), 1, 20000);
        model().setSearchText(QStringLiteral("homeonly"));
        searchToEnd(QStringLiteral("homeonly"));
        QCOMPARE(names(model().files()), QStringList{"homeonly-file.txt"});
        storeRules({{f.root(), true}, {f.at(QStringLiteral("skip")), false}});
    }

    // A harness that sets its own rules keeps its index as it is when it makes a service:
    // the stored rules (another tree) are not the service's to apply.
    void aServiceLeavesItsIndexRulesAlone() {
        // A separate fixture with one file of its own. The spy on crawlFinished checks that making
        // a service starts no new crawl within five seconds, and the file is still found as
        // before.
        IndexFixture own;
        own.make(QStringLiteral("own-file.txt"));
        own.open();
        QSignalSpy crawled(own.index.get(), &FileIndex::crawlFinished);
        FileSearchService service(own.index.get(), m_typedPaths);
        QVERIFY(!crawled.wait(5000));
        QCOMPARE(own.search(QStringLiteral("own-file")), QStringList{"own-file.txt"});
    }
};

QTEST_GUILESS_MAIN(SearchServiceTest)
#include "SearchServiceTest.moc"
