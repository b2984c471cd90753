// The launcher's screens on a large index, in the real widgets (off-screen):
//   bq_launcher_bench TREE WORK            the timings (a first run builds the index)
//   bq_launcher_bench --memory TREE WORK   the program's resident memory, index loaded
// WORK holds the program's settings, its index and a folder of 10,000 entries; the
// program's own parts are used as it composes them (delegate, panel, shared service).
#include "Measure.h"
#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FolderListing.h"
#include "launcher/FileBrowserView.h"
#include "launcher/FileDetailsView.h"
#include "launcher/FileListModel.h"
#include "launcher/FileSearchView.h"
#include "launcher/LauncherView.h"
#include "platform/index/FileIndex.h"
#include "shell/BrindlequayAppDelegate.h"
#include "shell/FloatingPanel.h"
#include "ui/FocusState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

// Samples per measurement; each figure printed is the median of its samples.
constexpr int kRuns = 21;
constexpr int kBigFolderEntries = 10000;
// Texts searched in turn, each kRuns times.
const char* const kTexts[] = {"report", "invoice",  "summer", "kitchen", "alpha",
                              "thesis", "mountain", "2019",   "backup",  "readme"};

// Points the config, cache and data folders at WORK, so settings, index and data stay there
// between runs, and selects the off-screen platform. Qt reads these when QApplication is created,
// which is why main calls this first.
void useFolders(const QString& work) {
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_DATA_HOME", "data"}}) {
        const QString path = work + u'/' + QLatin1String(folder);
        QDir().mkpath(path);
        qputenv(variable, path.toLocal8Bit());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the event loop as the program does (exec, blocking between events) until the
// condition holds, checking it every millisecond.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    // A condition already met returns without entering the loop.
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    // On timeout the loop quits anyway, and the final check reports false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return condition();
}

// Records when widgets inside a watched one are painted.
class PaintClock : public QObject {
public:
    // Installed on the application, the filter sees the events of every object.
    PaintClock() { qApp->installEventFilter(this); }
    QWidget* watched = nullptr;
    // Extra test applied at each paint; a paint counts only while it returns true.
    std::function<bool()> counts = [] { return true; };
    // Nanoseconds from arm to the first and the last counted paint, -1 while none has been seen.
    qint64 first = -1;
    qint64 last = -1;
    QElapsedTimer clock;

    // Starts a measurement: paints of this widget or its descendants are timed from now.
    void arm(QWidget* widget) {
        watched = widget;
        first = last = -1;
        clock.start();
    }
    // Runs the event loop until nothing more of the watched widget is painted for 50 ms.
    double settleToLastPaint(int timeoutMs = 10000) {
        QElapsedTimer quiet;
        quiet.start();
        // Each newly seen paint restarts the quiet timer, so the wait ends 50 ms after the latest
        // paint, or at the timeout.
        qint64 seen = -1;
        waitUntil(
            [&] {
                if (last != seen) {
                    seen = last;
                    quiet.restart();
                }
                return last >= 0 && quiet.elapsed() > 50;
            },
            timeoutMs);
        // -1 when nothing was painted before the timeout.
        return last < 0 ? -1 : ms(last);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if ((widget == watched || watched->isAncestorOf(widget)) && counts()) {
                last = clock.nsecsElapsed();
                if (first < 0)
                    first = last;
            }
        }
        // Returning false lets every event go on to its widget; the filter only watches.
        return false;
    }
};

void storeRules(const QString& tree) {
    AppSettings settings;
    // Marks onboarding done and stores TREE as the only path rule, both in the settings kept under
    // WORK.
    settings.setOnboarding(OnboardingStep::done);
    settings.setPathRules({{tree, true}});
}

bool waitForIndex() {
    FileIndex& index = FileIndex::shared();
    FileSearchService::shared();
    // Waits up to 1,200,000 ms (20 minutes) for the crawl to stop with at least one entry; false
    // on timeout.
    return waitUntil([&] { return !index.status().crawling && index.status().entries > 0; },
                     1200000);
}

void makeBigFolder(const QString& folder) {
    QDir().mkpath(folder);
    // A folder already holding 10,000 files is reused, so only the first run writes them.
    if (QDir(folder).entryList(QDir::Files).size() >= kBigFolderEntries)
        return;
    for (int i = 0; i < kBigFolderEntries; ++i) {
        // Names run entry-00000.txt to entry-09999.txt; opening for writing creates each empty
        // file, closed when its QFile goes.
        QFile file(QStringLiteral("%1/entry-%2.txt").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
    }
}

int timings(const QString& work) {
    BrindlequayAppDelegate delegate;
    QElapsedTimer clock;
    PaintClock paints;

    // The panel's first paint after the show delay, the first showing building it.
    clock.start();
    // The first call builds the panel, so its duration is the build time.
    FloatingPanel& panel = delegate.launcher();
    const double build = ms(clock.nsecsElapsed());
    paints.arm(panel.rootView());
    delegate.presentLauncher();
    paints.settleToLastPaint();
    const double firstShow = ms(paints.first);
    std::vector<double> reshows;
    for (int i = 0; i < kRuns; ++i) {
        // Hiding and handling the pending events returns the panel to its hidden state before each
        // later showing.
        panel.hidePanel();
        QCoreApplication::processEvents();
        paints.arm(panel.rootView());
        delegate.presentLauncher();
        paints.settleToLastPaint();
        reshows.push_back(ms(paints.first));
    }
    std::printf("panel: built in %.2f ms; first paint %.2f ms after showing (first), "
                "median %.2f ms after a later showing (goal <= 30)\n",
                build, firstShow, median(reshows));

    auto& view = *static_cast<LauncherView*>(panel.rootView());
    FileBrowserModel& model = view.model();
    FileSearchView& box = *view.searchView();
    FileBrowserView& browser = *view.browserView();

    // From the debounce firing to the first result rows painted.
    std::vector<double> firstRows;
    std::vector<double> firstBatches;
    std::vector<double> perText;
    qint64 batchAt = -1;
    // Records, on the paint clock, the first change after a search starts that puts files in the
    // model.
    QObject::connect(&model, &FileBrowserModel::filesChanged, &paints, [&] {
        if (batchAt < 0 && !model.files().isEmpty())
            batchAt = paints.clock.nsecsElapsed();
    });
    for (const char* text : kTexts) {
        std::vector<double> runs;
        for (int i = 0; i < kRuns; ++i) {
            // Clears the previous results and lets the view catch up, so the next rows painted
            // come from this search.
            model.resetResults(true, SearchStatus::noResults());
            QCoreApplication::processEvents();
            // Paints of the still-empty list do not count; only a list with rows does.
            paints.counts = [&] { return browser.listModel()->rowCount() > 0; };
            paints.arm(browser.list()->viewport());
            model.setSearchText(QString::fromLatin1(text));
            // The text is searched once, below, as the debounce would: nothing is pending.
            box.setupSearchPipeline();
            batchAt = -1;
            // The paint clock restarts after arm, so times run from performSearch, the step the
            // debounce would take.
            paints.clock.start();
            box.performSearch(QString::fromLatin1(text));
            // Stops at the first counted paint, or when results are reported without one.
            waitUntil([&] { return paints.first >= 0 || model.searchStatus().isResults(); }, 10000);
            runs.push_back(ms(paints.first));
            firstBatches.push_back(ms(batchAt));
            // The search is let finish so it cannot overlap the next run.
            waitUntil([&] { return model.searchStatus().isResults(); }, 10000);
        }
        firstRows.insert(firstRows.end(), runs.begin(), runs.end());
        perText.push_back(median(runs));
        // The last kRuns batch times belong to this text.
        const std::vector<double> batches(firstBatches.end() - kRuns, firstBatches.end());
        std::printf("  \"%s\": first rows painted, median %.2f ms (first batch in the model "
                    "%.2f ms)\n",
                    text, median(runs), median(batches));
    }
    std::printf("search: debounce firing to first rows painted, median %.2f ms over %zu runs, "
                "worst text median %.2f ms (goal <= 16)\n",
                median(firstRows), firstRows.size(),
                *std::max_element(perText.begin(), perText.end()));
    std::printf("search: of which the first batch reaching the model, median %.2f ms\n",
                median(firstBatches));
    // Later measurements count every paint again.
    paints.counts = [] { return true; };

    // A selection move to its details pane painted: files of a result list.
    model.setSearchText(QStringLiteral("report"));
    box.setupSearchPipeline();
    box.performSearch(QStringLiteral("report"));
    waitUntil([&] { return model.searchStatus().isResults(); }, 10000);
    FileList files;
    for (const FilePtr& file : model.files())
        if (!file->isDirectory())
            files << file;
    std::vector<double> fileMoves;
    // Needs at least two files so each move changes the selection, which cycles through them by
    // run number.
    for (int i = 0; i < kRuns && files.size() >= 2; ++i) {
        paints.arm(browser.detailsView());
        model.setSelectedFile(files.at(i % files.size()));
        fileMoves.push_back(paints.settleToLastPaint());
    }
    std::printf("details: selection move to the pane painted, file, median %.2f ms over %zu "
                "(goal <= 16)\n",
                median(fileMoves), fileMoves.size());

    const QString big = work + QStringLiteral("/big");
    makeBigFolder(big);
    const FilePtr folder = makeFile(QUrl::fromLocalFile(big));
    // The first plain file of the "report" results, or null when there is none.
    const FilePtr other = files.isEmpty() ? nullptr : files.first();
    model.setResults({other, folder}, ResultType::search);
    QCoreApplication::processEvents();
    std::vector<double> folderMoves;
    for (int i = 0; i < kRuns; ++i) {
        model.setSelectedFile(other);
        // Each run starts from the plain file: its details must be empty and its pane's painting
        // settled, for up to 200 ms, before the folder is selected.
        waitUntil([&] { return model.details().isEmpty(); }, 10000);
        paints.settleToLastPaint(200);
        // Only paints made once the details list holds all 10,000 entries count, so the time is to
        // the whole folder drawn.
        paints.counts = [&] { return browser.detailListModel()->rowCount() == kBigFolderEntries; };
        paints.arm(browser.detailList()->viewport());
        model.setSelectedFile(folder);
        folderMoves.push_back(paints.settleToLastPaint());
        paints.counts = [] { return true; };
    }
    std::vector<double> listings;
    for (int i = 0; i < kRuns; ++i) {
        clock.start();
        // Times the listing alone, called directly, beside the selection move.
        listDirectory(folder->url(), folder);
        listings.push_back(ms(clock.nsecsElapsed()));
    }
    std::printf("details: selection move to the pane painted, %d-entry folder, median %.2f ms "
                "(goal <= 50); listing that folder alone (on a listing thread) "
                "%.2f ms\n",
                kBigFolderEntries, median(folderMoves), median(listings));
    return 0;
}

int memory() {
    // Returns freed heap memory to the system so the resident size reflects memory in use.
    malloc_trim(0);
    const long start = rssKiB();
    if (!waitForIndex())
        return 1;
    BrindlequayAppDelegate delegate;
    delegate.presentLauncher();
    auto& view = *static_cast<LauncherView*>(delegate.launcher().rootView());
    view.model().setSearchText(QStringLiteral("report"));
    view.searchView()->performSearch(QStringLiteral("report"));
    waitUntil([&] { return view.model().searchStatus().isResults(); }, 10000);
    // Runs the event loop for 500 ms with nothing to wait for, so pending work finishes before the
    // reading.
    waitUntil([] { return false; }, 500);
    malloc_trim(0);
    const long resident = rssKiB();
    const FileIndex::Status status = FileIndex::shared().status();
    // The goal in KiB: 40 MiB plus 64 bytes per entry; 1,000,000 entries give 40,960 + 62,500 =
    // 103,460 KiB, printed as 101.0 MB.
    const double goalKiB = 40 * 1024 + 64.0 * double(status.entries) / 1024;
    std::printf("memory: %.1f MB resident with %llu entries loaded%s (process start %.1f MB, "
                "the index's own arrays %.1f MB); goal <= %.1f MB (40 MB + 64 bytes per entry)\n",
                resident / 1024.0, (unsigned long long)status.entries,
                status.loadedFromDisk ? " from disk" : "", start / 1024.0,
                status.memoryBytes / 1048576.0, goalKiB / 1024);
    // As the program does when it quits: the index stops before the application goes.
    FileIndex::shared().close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // --memory counts only as the first of three or more arguments; otherwise exactly two
    // arguments, TREE and WORK, are accepted.
    const bool memoryMode = argc >= 4 && QByteArray(argv[1]) == "--memory";
    if (argc < 3 || (argc >= 4 && !memoryMode)) {
        std::fprintf(stderr, "usage: %s [--memory] TREE WORK\n", argv[0]);
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[memoryMode ? 2 : 1]);
    const QString work = QString::fromLocal8Bit(argv[memoryMode ? 3 : 2]);
    // The environment is set before QApplication exists, the settings written after it.
    useFolders(work);
    QApplication app(argc, argv);
    storeRules(tree);
    if (memoryMode)
        return memory();
    QElapsedTimer clock;
    clock.start();
    // The timings need the index ready; a first run builds it, later ones load it.
    if (!waitForIndex()) {
        std::fprintf(stderr, "the index did not finish\n");
        return 1;
    }
    std::printf("index: %llu entries ready in %.1f s (%s)\n",
                (unsigned long long)FileIndex::shared().status().entries, clock.elapsed() / 1000.0,
                FileIndex::shared().status().loadedFromDisk ? "loaded" : "built");
    const int result = timings(work);
    // The index is closed before the application object is destroyed, as in memory().
    FileIndex::shared().close();
    return result;
}
