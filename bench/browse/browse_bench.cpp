// Measures how the panel's browsing model keeps the UI thread free: an event-loop
// latency probe (a zero-time timer re-armed continuously; its worst gap) while the model
// selects a 100,000-entry folder, takes a broad search's batches on the 1,000,000-entry
// index, shows the favourites, and selects a folder whose reads block.
//   bq_browse_bench [work dir, default /tmp/bq-bench]
// Expects <work>/tree from bq_gen_tree (see bench/README.md); makes <work>/flat100k.
#include "EventLoop.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FolderListing.h"
#include "core/FolderSort.h"
#include "core/PersistenceController.h"
#include "platform/ContentType.h"
#include "platform/FileUrl.h"
#include "platform/NaturalOrder.h"
#include "platform/index/FileIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFlatEntries = 100000;

// A flat folder of realistic names: words, numbers, accents, mixed case, extensions.
void makeFlatFolder(const QString& dir) {
    // Only the count of plain files is checked, not their names, so a folder left by an earlier
    // run is reused as it stands and a rerun skips the 100,000 creations.
    if (QDir(dir).entryList(QDir::Files).size() >= kFlatEntries)
        return;
    QDir().mkpath(dir);
    // Entry i takes word i % 12 and extension (i / 12) % 8, so the extension changes every twelve
    // entries and some entries get none.
    const char* words[] = {"report", "Invoice", "photo",  "Résumé", "notes",   "Ångström",
                           "draft",  "Zürich",  "backup", "café",   "Summary", "smörgåsbord"};
    const char* extensions[] = {".txt", ".pdf", ".jpg", "", ".cpp", ".tar.gz", ".md", ".JPG"};
    for (int i = 0; i < kFlatEntries; ++i) {
        // The number part is (i * 7919) % 100000; 7919 shares no factor with 100000, so every
        // value from 0 to 99999 comes up once and all names differ. For i = 13: word 1 "Invoice",
        // 13 * 7919 = 102947 gives 2947, extension index 1 ".pdf", so "Invoice 2947.pdf".
        const QByteArray name = QByteArray(words[i % 12]) + ' ' +
                                QByteArray::number((i * 7919) % kFlatEntries) +
                                extensions[(i / 12) % 8];
        // Without O_TRUNC an existing file is left as it is, and a file that cannot be created is
        // skipped silently.
        const QByteArray path = QFile::encodeName(dir) + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

// Times listing and sorting inline (3 runs), then 5 runs through FileBrowserModel recording when
// the first and the full details arrive, the probe's worst gap and a sort of the filled children,
// then splits one listing's cost into its parts.
void selectLongFolder(const QString& flat, LatencyProbe& probe, ManagedObjectContext& context) {
    // What the UI thread spent before: listing and sorting right there.
    std::vector<double> inline_;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        const FilePtr folder = makeFile(FileUrl::fromPathText(flat));
        const FileList entries = listDirectory(FileUrl::fromPath(flat, true), folder);
        const FileList sorted = sortedByContents(entries, SortOption::name);
        inline_.push_back(ms(clock.nsecsElapsed()));
    }
    std::vector<double> first, all, worst, sort;
    for (int run = 0; run < 5; ++run) {
        // A new model and a new folder object each run, so no listing or details from an earlier
        // run carry over.
        FileBrowserModel model(&context);
        const FilePtr folder = makeFile(FileUrl::fromPathText(flat));
        QElapsedTimer clock;
        qint64 firstAt = -1, allAt = -1;
        // Empty details are ignored; firstAt keeps the first non-empty signal, while allAt is
        // overwritten by every signal whose details count equals the folder's non-empty child
        // count, so it ends at the last such one, including any within the 50 ms tail.
        QObject::connect(&model, &FileBrowserModel::detailsChanged, [&] {
            if (model.details().isEmpty())
                return;
            if (firstAt < 0)
                firstAt = clock.nsecsElapsed();
            if (model.details().size() == folder->children().size() &&
                !folder->children().isEmpty())
                allAt = clock.nsecsElapsed();
        });
        // Reset right before the clock starts, so the worst gap covers only this run.
        probe.reset();
        clock.start();
        model.setResults({folder}, ResultType::search);
        runUntil([&] { return allAt >= 0; });
        runUntil([] { return false; }, 50); // the probe sees the last stretch too
        first.push_back(ms(firstAt));
        all.push_back(ms(allAt));
        worst.push_back(probe.worstMs());
        QElapsedTimer sortClock;
        sortClock.start();
        // Sorting the already filled children alone shows how much of the full-list time is the
        // sort itself.
        const FileList sorted = sortedByContents(folder->children(), SortOption::name);
        sort.push_back(ms(sortClock.nsecsElapsed()));
    }
    std::printf("select %d-entry folder (5 runs, median / worst):\n", kFlatEntries);
    std::printf("  first entries shown   %7.1f / %7.1f ms\n", median(first),
                *std::max_element(first.begin(), first.end()));
    std::printf("  whole sorted list     %7.1f / %7.1f ms\n", median(all),
                *std::max_element(all.begin(), all.end()));
    std::printf("  UI thread worst gap   %7.1f / %7.1f ms\n", median(worst),
                *std::max_element(worst.begin(), worst.end()));
    std::printf("  sort by name alone    %7.1f / %7.1f ms\n", median(sort),
                *std::max_element(sort.begin(), sort.end()));
    std::printf("  peer: list + sort on the UI thread (median of 3) %7.1f ms\n", median(inline_));
    QElapsedTimer clock;
    clock.start();
    // The folder is listed again with no folder object and a cancel check that always answers
    // false, so it runs to the end; the timings below reuse this list.
    const FileList listed = listFolder(flat, nullptr, [] { return false; });
    std::printf("  listing alone %.1f ms", ms(clock.nsecsElapsed()));
    clock.restart();
    for (const FilePtr& f : listed)
        ContentType::forFileName(f->fileName());
    std::printf(", content types alone %.1f ms", ms(clock.nsecsElapsed()));
    clock.restart();
    FileList copies;
    for (const FilePtr& f : listed)
        copies << File::make(f->fileName(), f->path(), false, {}, {});
    std::printf(", File objects alone %.1f ms\n", ms(clock.nsecsElapsed()));
    QList<QString> names;
    for (const FilePtr& f : listed)
        names << f->fileName();
    const NaturalOrder order;
    clock.restart();
    // The sort is split in two: one collation key per name built here on this one thread, then
    // positionsByKeys orders the keys, timed apart.
    std::vector<QCollatorSortKey> keys;
    for (const QString& n : names)
        keys.push_back(order.key(n));
    std::printf("  sort keys one thread %.1f ms", ms(clock.nsecsElapsed()));
    clock.restart();
    NaturalOrder::positionsByKeys(std::move(keys));
    std::printf(", sort by keys %.1f ms\n", ms(clock.nsecsElapsed()));
}

// Builds a file index over the tree, waits for its crawl to end, then for three short texts times
// a search into a fresh model, counting batches and hits and reading the probe's worst gap.
void broadSearch(const QString& tree, const QString& work, LatencyProbe& probe,
                 ManagedObjectContext& context) {
    // The search follows the stored path rules: the tree is the one folder searched.
    CodableAppStorage<SearchFiltersSettingsData>().setWrappedValue(
        SearchFiltersSettingsData::fromRules({{tree, true}}));
    FileIndex index(work + QStringLiteral("/browse-index.db"));
    index.setRules({{tree, true}});
    QElapsedTimer crawl;
    crawl.start();
    bool crawled = false;
    QObject::connect(&index, &FileIndex::crawlFinished, [&] { crawled = true; });
    // Allows 900,000 ms, i.e. 15 minutes, for the crawl; on timeout only the message is printed
    // and no search runs.
    if (!runUntil([&] { return crawled; }, 900000)) {
        std::printf("broad search: the index did not finish\n");
        return;
    }
    std::printf("broad search on %llu indexed entries (index ready in %.1f s):\n",
                (unsigned long long)index.status().entries, crawl.elapsed() / 1000.0);
    FileSearchService service(&index);
    runUntil([] { return false; }, 1000); // the service hands the same rules to the index
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("re")}) {
        // A fresh model per text, so files().size() counts only this search's hits.
        FileBrowserModel model(&context);
        model.setSearchText(text);
        int batches = 0;
        bool done = false;
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        service.startSearch(
            text, &model, [&] { ++batches; }, [&] { done = true; });
        runUntil([&] { return done; });
        // Taken before the 300 ms wait below, so that wait counts in the probe's worst gap but not
        // in the reported time.
        const double total = ms(clock.nsecsElapsed());
        runUntil([] { return false; }, 300); // the details of the first hit arrive
        std::printf("  \"%s\": %d batches, %lld hits in %.1f ms; UI thread worst gap %.1f ms\n",
                    qPrintable(text), batches, (long long)model.files().size(), total,
                    probe.worstMs());
    }
}

// Marks up to 300 files of the tree as favourites, then 5 times switches the model to favourites,
// fetches them and waits until all are listed, recording the time and the probe's worst gap.
void favourites(const QString& tree, LatencyProbe& probe, ManagedObjectContext& context) {
    FileBrowserModel model(&context);
    QStringList paths;
    QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories);
    // Paths come in the iterator's order; a smaller tree gives fewer, and the wait below compares
    // against paths.size() either way.
    while (it.hasNext() && paths.size() < 300)
        paths << it.next();
    for (const QString& path : paths)
        model.toggleFavorite(makeFile(FileUrl::fromPathText(path)));
    std::vector<double> shown, worst;
    for (int run = 0; run < 5; ++run) {
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        model.setResultType(ResultType::favorites);
        model.fetchFavorites();
        runUntil([&] {
            return model.resultType() == ResultType::favorites &&
                   model.files().size() == paths.size();
        });
        shown.push_back(ms(clock.nsecsElapsed()));
        runUntil([] { return false; }, 50);
        worst.push_back(probe.worstMs());
        // Emptying the results between runs makes the next run's wait see the list fill again
        // instead of finding it already complete.
        model.resetResults(true, SearchStatus::noResults());
    }
    std::printf("favourites refreshed, %lld files (5 runs): shown in %.1f ms (median); UI "
                "thread worst gap %.1f ms (median), %.1f ms (worst)\n",
                (long long)paths.size(), median(shown), median(worst),
                *std::max_element(worst.begin(), worst.end()));
}

// Swaps in a lister under which a folder named "hung" blocks its read, puts that folder first
// beside the real tree, moves the selection on and checks whether the next folder's details appear
// while the first read is still blocked.
void blockedFolder(const QString& tree, LatencyProbe& probe, ManagedObjectContext& context) {
    FileBrowserModel model(&context);
    // A semaphore with no permits: acquire blocks until the release below.
    QSemaphore mount;
    model.folderReader().setLister(
        [&](const FilePtr& folder, const auto& cancelled, const auto& firstEntries) {
            if (folder->fileName() == u"hung")
                mount.acquire(); // a folder on a hung mount
            return listFolder(folder->path(), folder, cancelled, firstEntries, 2000);
        });
    // Its path is the real tree, so only its name marks it, and once released it lists like the
    // healthy one.
    const FilePtr hung = File::make(QStringLiteral("hung"), tree, true, {}, {});
    const FilePtr healthy = makeFile(FileUrl::fromPathText(tree));
    probe.reset();
    model.setResults({hung, healthy}, ResultType::search);
    // Together with the 500 ms wait below, this one second makes the 1.5 s named in the printed
    // line.
    runUntil([] { return false; }, 1000);
    model.selectNext();
    const bool moved = runUntil([&] { return !model.details().isEmpty(); }, 10000);
    runUntil([] { return false; }, 500);
    std::printf("folder whose reads block, 1.5 s: UI thread worst gap %.1f ms; next folder "
                "shown meanwhile: %s\n",
                probe.worstMs(), moved ? "yes" : "no");
    // Released before returning, so the reading thread is not left waiting on a semaphore whose
    // scope ends; the 100 ms of events let its result come in.
    mount.release();
    runUntil([] { return false; }, 100);
}

} // namespace

int main(int argc, char** argv) {
    const QString work =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/bq-bench");
    // Settings and the object store of the run stay out of the user's folders.
    QTemporaryDir home;
    // Each variable points at its own subfolder of the temporary directory, set before
    // QCoreApplication and the store are created.
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, QFile::encodeName(home.path() + u'/' + QString::fromLatin1(var)));
    QCoreApplication app(argc, argv);
    const QString flat = work + QStringLiteral("/flat100k");
    const QString tree = work + QStringLiteral("/tree");
    makeFlatFolder(flat);
    PersistenceController store(home.filePath(QStringLiteral("store.sqlite")));
    LatencyProbe probe;
    selectLongFolder(flat, probe, store.viewContext());
    // When BQ_BENCH_FOLDER_ONLY is set, only the folder measure runs, skipping favourites, the
    // blocked folder and the long index crawl.
    if (qEnvironmentVariableIsSet("BQ_BENCH_FOLDER_ONLY"))
        return 0;
    favourites(tree, probe, store.viewContext());
    blockedFolder(tree, probe, store.viewContext());
    broadSearch(tree, work, probe, store.viewContext());
    return 0;
}
