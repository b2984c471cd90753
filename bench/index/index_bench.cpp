// Measures the file index side by side with plocate, updatedb, find and grep.
//   bq_index_bench [work dir, default /tmp/bq-bench]
// Expects <work>/tree and <work>/texts from bq_gen_tree (see bench/README.md).
#include "Measure.h"
#include "platform/ContentType.h"
#include "platform/index/FileIndex.h"
#include "platform/index/MetadataQuery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Benchmarks a FileIndex and its MetadataQuery against updatedb, plocate, find and grep, covering
// build time, name and content queries, freshness, per-change cost, save size, rescans, quit times
// and memory. main either runs one single-purpose mode chosen by a flag or the full suite, which
// also starts this program again with --memory in a fresh process. Waits run nested QEventLoops,
// so queued signals from the index thread still reach this thread. Per-thread CPU and write counts
// come from /proc/self/task for the thread named "FileIndex". Figures print to stdout one line at
// a time.
extern char** environ;

namespace {
// Runs a command with its output discarded; returns the wall time in ms.
double runCommand(const std::vector<std::string>& args) {
    // posix_spawnp takes non-const char pointers, so the vector points into the strings in args,
    // which must outlive the spawn; the list ends in nullptr as the call requires.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are replaced only in the child, so the time does not include printing to
    // a terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so process creation and exec count in the wall time.
    QElapsedTimer clock;
    clock.start();
    pid_t pid;
    // Only a failed spawn gives -1; the exit status that waitpid collects is not inspected, so a
    // command that exits with an error still yields a time.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // Blocks until the child exits and reaps it, so no zombie is left between runs.
    waitpid(pid, &status, 0);
    const double t = ms(clock.nsecsElapsed());
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

// Spawns runs + 1 times, with the first run untimed. For example, runs = 3 means four spawns and
// the median of three times; runs = 1 means a single timed run after the warm-up.
double medianCommand(const std::vector<std::string>& args, int runs) {
    runCommand(args); // warm the caches
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(runCommand(args));
    return median(times);
}

// Returns true only if the signal is emitted while the nested loop runs; an emission before the
// call is missed, and the wait then lasts the full timeout. The connection's context is the loop,
// so it is dropped when the loop is destroyed on return.
template <typename Signal> bool waitFor(FileIndex* sender, Signal signal, int timeoutMs) {
    QEventLoop loop;
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    // The timer uses the loop as its context, so a pending timeout is cancelled once the loop is
    // gone and cannot quit a later loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return fired;
}

// All times are ms from query start. firstBatch is the first progress signal, hundred is when 100
// results exist, finished is when gathering ends, and done is when the wait returns. finished
// stays 0 when the query is stopped at 100 hits.
struct QueryTimes {
    double firstBatch = 0, hundred = 0, finished = 0, done = 0;
    qsizetype hits = 0;
};

QueryTimes timeQuery(FileIndex& index, const QString& text, const QStringList& scopes,
                     bool content) {
    MetadataQuery query(&index);
    // Callers pass true as the second value for content searches and false for name searches.
    query.setPredicate({text, content});
    query.setSearchScopes(scopes);
    query.setBatchSize(100);
    QueryTimes t;
    QElapsedTimer clock;
    QEventLoop loop;
    // The first progress signal sets firstBatch. Reaching 100 results records hundred and hits,
    // then stops the query, so didFinishGathering is not what ends the wait in that case.
    QObject::connect(&query, &MetadataQuery::gatheringProgress, &loop, [&] {
        if (t.firstBatch == 0)
            t.firstBatch = ms(clock.nsecsElapsed());
        if (t.hundred == 0 && query.resultCount() >= 100) {
            t.hundred = ms(clock.nsecsElapsed());
            t.hits = query.resultCount();
            query.stop(); // what the search does at 100 hits
            loop.quit();
        }
    });
    // For a query that never reached 100 hits, this fills in any unset times with the finish time.
    // With 0 hits, firstBatch = hundred = finished.
    QObject::connect(&query, &MetadataQuery::didFinishGathering, &loop, [&] {
        t.finished = ms(clock.nsecsElapsed());
        if (t.firstBatch == 0)
            t.firstBatch = t.finished;
        if (t.hundred == 0)
            t.hundred = t.finished;
        t.hits = query.resultCount();
        loop.quit();
    });
    // The clock starts after the connections are made, so only the query itself is timed.
    clock.start();
    query.start();
    loop.exec();
    // Taken after the loop returns, so done covers both the stop at 100 hits and a normal finish.
    t.done = ms(clock.nsecsElapsed());
    return t;
}

// The index thread (named after its QThread) of this process, or 0.
int indexThreadId() {
    // Each entry in /proc/self/task is one thread of this process. Its comm file holds the thread
    // name, and the first thread named FileIndex wins.
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "FileIndex")
            return task.toInt();
    }
    return 0;
}

// The index thread, once it has started.
int waitForIndexThread() {
    // Polls about 1000 times with 1 ms sleeps, because the thread may not exist yet right after
    // setRules. Returns 0 if it never appears.
    for (int i = 0; i < 1000; ++i) {
        if (const int tid = indexThreadId())
            return tid;
        QThread::msleep(1);
    }
    return 0;
}

// CPU time a thread has run, in ns (the scheduler's own count).
qint64 threadCpuNs(int tid) {
    QFile f(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    // The first field of schedstat is the thread's accumulated run time in ns. An unopenable file
    // gives 0, which includes tid 0, since /proc/self/task/0 does not exist.
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toLongLong() : 0;
}

// Bytes a thread has passed to write calls.
qint64 threadWrittenBytes(int tid) {
    // wchar counts bytes handed to write-type calls, whether or not they reached the disk.
    QFile f(QStringLiteral("/proc/self/task/%1/io").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// Waits until the thread writes a page or more (a save; the event loop's wakeups write
// 8 bytes each), then until it has been quiet for a second; returns the bytes written
// since the call (wakeups included), or -1 when no save came within `timeoutMs`.
qint64 waitForSave(int tid, int timeoutMs) {
    const qint64 start = threadWrittenBytes(tid);
    QElapsedTimer clock;
    clock.start();
    qint64 last = start, savingSince = -1;
    while (clock.elapsed() < timeoutMs) {
        // A nested loop rather than a sleep, so this thread keeps handling its events while it
        // waits.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 now = threadWrittenBytes(tid);
        if (now - last >= 4096)
            savingSince = clock.elapsed();
        else if (savingSince >= 0 && clock.elapsed() - savingSince > 1000)
            return now - start;
        last = now;
    }
    return savingSince >= 0 ? last - start : -1;
}

// A full rescan, as after lost events: the index thread re-reads every folder. It is
// over when no folder has been re-read for 2 s (not counted).
double timeRescan(FileIndex& index) {
    QElapsedTimer clock;
    clock.start();
    index.simulateEventOverflow();
    quint64 last = index.status().rescans;
    qint64 lastChange = 0;
    while (clock.elapsed() - lastChange < 2000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        if (index.status().rescans != last) {
            last = index.status().rescans;
            lastChange = clock.elapsed();
        }
    }
    return double(lastChange);
}

// Single changes, each timed: index-thread CPU and the time until a query sees it.
struct Changes {
    FileIndex& index;
    int tid;
    std::vector<double> cpu, seen;

    // Index-thread CPU is measured from before the change until a query agrees, so it covers the
    // whole wait. Each round waits up to 100 ms for indexChanged, then queries the name across the
    // whole computer. present = true waits for a hit, and false waits for none. seen is -1 if this
    // does not happen within 5 s.
    void timed(const std::function<void()>& change, const QString& name, bool present) {
        const qint64 before = threadCpuNs(tid);
        QElapsedTimer clock;
        clock.start();
        change();
        double at = -1;
        while (clock.elapsed() < 5000) {
            waitFor(&index, &FileIndex::indexChanged, 100);
            if ((timeQuery(index, name, {kMetadataQueryLocalComputerScope}, false).hits > 0) ==
                present) {
                at = ms(clock.nsecsElapsed());
                break;
            }
        }
        cpu.push_back(ms(threadCpuNs(tid) - before));
        seen.push_back(at);
    }

    // A file created, renamed and deleted in `folder`.
    void cycle(const QString& folder, int i) {
        const QString a = QStringLiteral("evt-%1-created.txt").arg(i);
        const QString b = QStringLiteral("evt-%1-renamed.txt").arg(i);
        // Opening write-only creates an empty file, and the temporary QFile closes it at once.
        timed([&] { QFile(folder + u'/' + a).open(QIODevice::WriteOnly); }, a, true);
        timed([&] { QFile::rename(folder + u'/' + a, folder + u'/' + b); }, b, true);
        timed([&] { QFile::remove(folder + u'/' + b); }, b, false);
    }
};

// Run in a child process from main. The MIME lookup happens before the baseline, so the MIME data
// is not counted, and malloc_trim returns freed heap so resident size tracks live memory. Returns
// 1 if the crawl does not finish within 600 s.
int memoryMode(const QString& db, const QString& tree) {
    // The MIME database is the program's anyway, index or not.
    ContentType::forFileName(QStringLiteral("a.txt"));
    malloc_trim(0);
    const long before = rssKiB();
    FileIndex index(db);
    index.setRules({{tree, true}});
    if (!waitFor(&index, &FileIndex::crawlFinished, 600000))
        return 1;
    malloc_trim(0);
    if (qEnvironmentVariableIsSet("BQ_BENCH_VERBOSE"))
        std::fprintf(stderr, "after load: %ld KiB over %ld\n", rssKiB() - before, before);
    // Let the content pass settle so its buffers are not counted.
    waitFor(&index, &FileIndex::contentIndexingFinished, 600000);
    malloc_trim(0);
    const long after = rssKiB();
    const auto status = index.status();
    // Prints one line of four fields that main parses: entries, resident growth in bytes (KiB ×
    // 1024), the index's own memoryBytes, and 1 or 0 for loaded from disk. The verbose line above
    // goes to stderr, so it does not disturb this line.
    std::printf("%lld %ld %lld %d\n", (long long)status.entries, (after - before) * 1024,
                (long long)status.memoryBytes, status.loadedFromDisk ? 1 : 0);
    return 0;
}

// Time to quit (FileIndex::close) while the content pass runs (`intoPassMs` after the
// names are in) and a short content query scans every text stored so far.
double quitTime(const QString& texts, const QString& db, int intoPassMs) {
    // The database and its WAL and SHM files are removed, so each run crawls from an empty
    // database.
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(s));
    auto index = std::make_unique<FileIndex>(db);
    index->setRules({{texts, true}});
    waitFor(index.get(), &FileIndex::crawlFinished, 600000);
    QEventLoop loop;
    QTimer::singleShot(intoPassMs, &loop, &QEventLoop::quit);
    loop.exec();
    MetadataQuery query(index.get());
    query.setPredicate({QStringLiteral("qz"), true}); // in no file: the scan reads every text
    query.setSearchScopes({texts});
    query.start();
    // The same loop object is reused for a second 20 ms wait, which gives the content query time
    // to start scanning before the close.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    // Read before close, so it reports whether the pass was still running at the moment the timing
    // began.
    const bool midPass = index->status().contentIndexing;
    QElapsedTimer clock;
    clock.start();
    index->close();
    const double quit = ms(clock.nsecsElapsed());
    if (!midPass)
        std::printf("(the content pass had already ended)\n");
    return quit;
}

// Names without an extension ("README") against names with one, to their first 100 hits.
void extensionlessNames(const QString& work) {
    const QString names = work + QStringLiteral("/names");
    for (int i = 0; i < 3000; ++i) {
        const QString folder = names + QStringLiteral("/project%1").arg(i);
        QDir().mkpath(folder);
        for (const char* name : {"README", "LICENSE", "notes.md", "report.txt"})
            QFile(folder + u'/' + QLatin1String(name)).open(QIODevice::WriteOnly);
    }
    const QString db = work + QStringLiteral("/names.sqlite");
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(s));
    FileIndex index(db);
    index.setRules({{names, true}});
    waitFor(&index, &FileIndex::crawlFinished, 600000);
    for (const QString& word : {QStringLiteral("README"), QStringLiteral("LICENSE"),
                                QStringLiteral("notes"), QStringLiteral("report")}) {
        std::vector<double> t;
        for (int i = 0; i < 21; ++i)
            t.push_back(timeQuery(index, word, {names}, false).hundred);
        std::printf("name %-8s to 100 hits: %.2f ms (median of 21)\n", qPrintable(word), median(t));
    }
}

// Index-thread CPU (ms) from now until the thread has used less than 1 ms in a second.
double cpuUntilQuiet(int tid) {
    // Samples every 100 ms. A tick counts as quiet when it used under 100,000 ns, and ten quiet
    // ticks in a row end the wait, so ten such ticks add up to under 1 ms in a second. Any busier
    // tick resets the count. The result includes that final quiet second.
    const qint64 start = threadCpuNs(tid);
    qint64 last = start;
    for (int quietTicks = 0; quietTicks < 10;) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 now = threadCpuNs(tid);
        quietTicks = now - last < 100000 ? quietTicks + 1 : 0;
        last = now;
    }
    return ms(last - start);
}

qint64 fileSize(const QString& path) {
    // Gives 0 for a missing file, such as a WAL that does not exist yet.
    return QFileInfo(path).size();
}

// A start on a saved index: the index thread's CPU until the content pass is over and
// the thread idles, and the resident size then.
int startupMode(const QString& db, const QString& tree) {
    // Run as a child of idleBench against the database it saved. The thread is looked up right
    // after setRules, so the CPU baseline is taken near the thread's start.
    FileIndex index(db);
    index.setRules({{tree, true}});
    const int tid = waitForIndexThread();
    const qint64 start = threadCpuNs(tid);
    waitFor(&index, &FileIndex::crawlFinished, 600000);
    waitFor(&index, &FileIndex::contentIndexingFinished, 600000);
    // Measured after contentIndexingFinished, so it is the CPU spent after the pass until the
    // thread goes quiet.
    const double settled = cpuUntilQuiet(tid);
    const auto status = index.status();
    std::printf("start-up: index-thread CPU %.0f ms (%.0f ms after the content pass), "
                "resident %.1f MB, %s, %llu folders watched, %llu not\n",
                ms(threadCpuNs(tid) - start), settled, rssKiB() / 1024.0,
                status.loadedFromDisk ? "loaded from disk" : "NOT loaded from disk",
                (unsigned long long)status.watchedFolders,
                (unsigned long long)status.unwatchedFolders);
    return 0;
}

// Idle costs on a tree of empty files: the write-ahead log left by the first crawl and
// the content pass, the check of the folders left without a watch (as every five
// minutes), and the index thread's CPU at the next starts. With `marks`, fanotify marks
// as this machine allows take the folders beyond the watches; without, as on a kernel
// without them, those folders are left to the check.
int idleBench(const QString& work, bool marks) {
    // Limits come from a fake proc tree that readWatchesFrom reads before setRules. The first
    // block crawls, waits for the content pass and its save, then times five checks of unwatched
    // folders. After the block, two child processes time starts on the saved database.
    const QString tree = work + QStringLiteral("/tree");
    const QString db = work + QStringLiteral("/idle.sqlite");
    const QString wal = db + QStringLiteral("-wal");
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(s));
    // The watch limit of a stock system, none held by others: 32,768 watches for the index.
    const QString proc = work + QStringLiteral("/idle-proc");
    // The directory layout under proc mirrors /proc/sys/fs, so the index reads these files in
    // place of the system's own.
    QDir().mkpath(proc + QStringLiteral("/sys/fs/inotify"));
    QFile limit(proc + QStringLiteral("/sys/fs/inotify/max_user_watches"));
    if (!limit.open(QIODevice::WriteOnly) || limit.write("65536\n") < 0)
        return 1;
    limit.close();
    const QString markLimit = proc + QStringLiteral("/sys/fs/fanotify/max_user_marks");
    // Removed first, so a marks run does not leave its limit behind for a later run without marks.
    QFile::remove(markLimit);
    if (marks) {
        QDir().mkpath(proc + QStringLiteral("/sys/fs/fanotify"));
        // Copies the machine's real mark limit into the fake tree; a failed copy returns 1.
        if (!QFile::copy(QStringLiteral("/proc/sys/fs/fanotify/max_user_marks"), markLimit))
            return 1;
    }
    std::printf("-- %s\n", marks ? "with fanotify marks beyond the watches"
                                 : "watches only (the others left to the check)");
    {
        // The scope ends this FileIndex before the child processes below open the same database.
        FileIndex index(db);
        index.readWatchesFrom(proc);
        QElapsedTimer clock;
        clock.start();
        index.setRules({{tree, true}});
        const int tid = waitForIndexThread();
        waitFor(&index, &FileIndex::crawlFinished, 600000);
        const auto status = index.status();
        std::printf("first crawl: %.0f ms (index-thread CPU %.0f ms), %llu entries, %llu folders "
                    "watched, %llu not, resident %.1f MB\n",
                    ms(clock.nsecsElapsed()), ms(threadCpuNs(tid)),
                    (unsigned long long)status.entries, (unsigned long long)status.watchedFolders,
                    (unsigned long long)status.unwatchedFolders, rssKiB() / 1024.0);
        std::printf("after the first crawl: log %.1f MB, index %.1f MB\n", fileSize(wal) / 1e6,
                    fileSize(db) / 1e6);
        const qint64 crawled = threadCpuNs(tid);
        waitFor(&index, &FileIndex::contentIndexingFinished, 600000);
        std::printf("content pass over the files (none holds text): index-thread CPU %.0f ms\n",
                    ms(threadCpuNs(tid) - crawled));
        // Waits for the save that follows the content pass; a negative result is reported as no
        // save within 35 s.
        const qint64 saved = waitForSave(tid, 35000);
        std::printf("after the content pass%s: log %.1f MB, index %.1f MB\n",
                    saved < 0 ? " (nothing saved within 35 s)" : " and its save",
                    fileSize(wal) / 1e6, fileSize(db) / 1e6);
        // Drains any work left over from the save, so the first check's CPU is not inflated; the
        // returned value is discarded.
        cpuUntilQuiet(tid);
        std::vector<double> checks;
        for (int i = 0; i < 5; ++i) {
            // The difference in rescans after the check is the number of folders it re-read.
            const quint64 rescans = index.status().rescans;
            index.checkUnwatchedFolders();
            checks.push_back(cpuUntilQuiet(tid));
            std::printf("check of %llu unwatched, unchanged folders: index-thread CPU %.0f ms, "
                        "%llu re-read\n",
                        (unsigned long long)index.status().unwatchedFolders, checks.back(),
                        (unsigned long long)(index.status().rescans - rescans));
        }
        std::printf("five-minute check: median %.0f ms CPU (goal <= 200)\n", median(checks));
    }
    // Two starts in a row on the same saved database. Output is read after exit and reprinted
    // here, and stderr passes straight through.
    for (int i = 0; i < 2; ++i) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--startup"), db, tree});
        probe.waitForFinished(600000);
        std::printf("%s", probe.readAllStandardOutput().constData());
    }
    return 0;
}

// Builds a content index over the texts, compares four content queries with grep -rli, then times
// name queries on extensionless names, then five quits during the content pass. The block ends
// textIndex before the later parts create their own databases.
int contentBench(const QString& work) {
    const QString texts = work + QStringLiteral("/texts");
    const std::string textsS = texts.toStdString();
    // Content over 10,000 text files.
    const QString textDb = work + QStringLiteral("/texts.sqlite");
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(textDb + QLatin1String(s));
    QElapsedTimer clock;
    double contentBuild = 0;
    {
        FileIndex textIndex(textDb);
        clock.start();
        textIndex.setRules({{texts, true}});
        // Waits for contentIndexingFinished, so the build time covers the crawl and the content
        // pass together.
        waitFor(&textIndex, &FileIndex::contentIndexingFinished, 600000);
        std::printf("content index of 10,000 files built in %.0f ms\n", ms(clock.nsecsElapsed()));
        std::vector<double> contentRatios;
        for (const QString& word : {QStringLiteral("smörgåsbord"), QStringLiteral("thesis"),
                                    QStringLiteral("kitchen river"), QStringLiteral("qzxjvw")}) {
            std::vector<double> t;
            for (int i = 0; i < 11; ++i)
                t.push_back(timeQuery(textIndex, word, {texts}, true).done);
            const double grep = medianCommand({"grep", "-rli", word.toStdString(), textsS}, 3);
            // A ratio above 1 means faster than grep. Example: grep at 400 ms against ours at 2 ms
            // gives 200. The worst case is the smallest ratio.
            contentRatios.push_back(grep / median(t));
            std::printf("content %-14s ours %.2f ms, grep -rli %.0f ms, speed-up %.0fx\n",
                        qPrintable(word), median(t), grep, grep / median(t));
        }
        std::printf("content speed-up: worst %.0fx (goal >= 50)\n",
                    *std::min_element(contentRatios.begin(), contentRatios.end()));
    }
    extensionlessNames(work);
    std::vector<double> quits;
    for (int i = 0; i < 5; ++i)
        quits.push_back(
            quitTime(texts, work + QStringLiteral("/quit.sqlite"), int(contentBuild * 0.6)));
    std::printf("quit mid-content pass with a short content query running: median %.0f ms, "
                "worst %.0f ms (goal <= 300)\n",
                median(quits), *std::max_element(quits.begin(), quits.end()));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    // A mode flag is honoured only with enough arguments. Otherwise argv[1], whatever it holds, is
    // taken as the work directory.
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);                 // each figure as soon as it is measured
    // --build db tree removes the database files and times one crawl from empty.
    if (argc >= 4 && QByteArray(argv[1]) == "--build") { // one full build, for perf
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(QString::fromLocal8Bit(argv[2]) + QLatin1String(suffix));
        QElapsedTimer clock;
        clock.start();
        FileIndex index(QString::fromLocal8Bit(argv[2]));
        index.setRules({{QString::fromLocal8Bit(argv[3]), true}});
        waitFor(&index, &FileIndex::crawlFinished, 600000);
        std::printf("build %.0f ms\n", ms(clock.nsecsElapsed()));
        return 0;
    }
    // --rescan db tree crawls, or reuses a saved database, then times one rescan. It prints the
    // total rescans count, not a difference.
    if (argc >= 4 && QByteArray(argv[1]) == "--rescan") { // one rescan after lost events
        FileIndex index(QString::fromLocal8Bit(argv[2]));
        index.setRules({{QString::fromLocal8Bit(argv[3]), true}});
        waitFor(&index, &FileIndex::crawlFinished, 600000);
        QElapsedTimer clock;
        std::printf("rescan %.0f ms, %llu folders\n", timeRescan(index),
                    (unsigned long long)index.status().rescans);
        return 0;
    }
    // --profile db tree runs 300 identical name queries and reports the median time to the first
    // batch.
    if (argc >= 4 && QByteArray(argv[1]) == "--profile") { // repeated queries, for perf
        FileIndex index(QString::fromLocal8Bit(argv[2]));
        index.setRules({{QString::fromLocal8Bit(argv[3]), true}});
        waitFor(&index, &FileIndex::crawlFinished, 600000);
        std::vector<double> t;
        for (int i = 0; i < 300; ++i)
            t.push_back(timeQuery(index, QStringLiteral("report"),
                                  {kMetadataQueryLocalComputerScope}, false)
                            .firstBatch);
        std::printf("median first batch %.2f ms\n", median(t));
        return 0;
    }
    // --changes db tree folder waits for the crawl and the content pass so they do not add to the
    // CPU. It then runs 100 cycles, which is 300 timed changes.
    if (argc >= 5 && QByteArray(argv[1]) == "--changes") { // changes in one folder, for perf
        FileIndex index(QString::fromLocal8Bit(argv[2]));
        index.setRules({{QString::fromLocal8Bit(argv[3]), true}});
        waitFor(&index, &FileIndex::crawlFinished, 600000);
        waitFor(&index, &FileIndex::contentIndexingFinished, 600000);
        Changes changes{index, indexThreadId()};
        for (int i = 0; i < 100; ++i)
            changes.cycle(QString::fromLocal8Bit(argv[4]), i);
        std::printf("index-thread CPU per change: median %.3f ms\n", median(changes.cpu));
        return 0;
    }
    if (argc >= 4 && QByteArray(argv[1]) == "--memory")
        return memoryMode(argv[2], argv[3]);
    if (argc >= 4 && QByteArray(argv[1]) == "--startup")
        return startupMode(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // Fanotify marks are used unless the third argument is exactly --no-marks.
    if (argc >= 3 && QByteArray(argv[1]) == "--idle") // idle costs on the tree alone
        return idleBench(QString::fromLocal8Bit(argv[2]),
                         argc < 4 || QByteArray(argv[3]) != "--no-marks");
    if (argc >= 3 && QByteArray(argv[1]) == "--content") // the content part alone
        return contentBench(QString::fromLocal8Bit(argv[2]));

    const QString work =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/bq-bench");
    const QString tree = work + QStringLiteral("/tree"), texts = work + QStringLiteral("/texts");
    const std::string treeS = tree.toStdString(), textsS = texts.toStdString();
    // Exits with 2 unless both generated inputs exist.
    if (!QFileInfo::exists(tree) || !QFileInfo::exists(texts)) {
        std::fprintf(stderr, "run bq_gen_tree names %s and bq_gen_tree texts %s first\n",
                     treeS.c_str(), textsS.c_str());
        return 2;
    }
    const QString db = work + QStringLiteral("/index.sqlite");
    const std::string plocateDb = (work + QStringLiteral("/plocate.db")).toStdString();
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(s));
    std::printf("cores: %u\n", std::thread::hardware_concurrency());

    // Full build, both sides at the same low priority (the index thread runs at nice 10),
    // after a warm-up run of updatedb, so both read the tree from warm caches. No prune
    // rules: updatedb indexes the whole tree, as we do.
    runCommand({"sync"});
    // One warm-up run and one timed run, at nice 10. Each prune option gets an empty value so
    // nothing under the tree is skipped, and -l 0 turns off updatedb's visibility check.
    const double updatedb = medianCommand(
        {"nice", "-n", "10", "updatedb", "-l", "0", "--prunepaths", "", "--prunenames", "",
         "--prunefs", "", "--prune-bind-mounts", "no", "-U", treeS, "-o", plocateDb},
        1);
    QElapsedTimer clock;
    clock.start();
    // Held in a unique_ptr so it can be destroyed at a chosen moment, which is how quitting
    // mid-rescan is timed.
    auto index = std::make_unique<FileIndex>(db);
    index->setRules({{tree, true}});
    waitFor(index.get(), &FileIndex::crawlFinished, 600000);
    const double build = ms(clock.nsecsElapsed());
    const auto status = index->status();
    std::printf("build: ours %.0f ms (%llu entries), updatedb %.0f ms, ratio %.2f (goal <= 1.5)\n",
                build, (unsigned long long)status.entries, updatedb, build / updatedb);
    // Waiting for the content pass keeps it from competing with the timed name queries.
    waitFor(index.get(), &FileIndex::contentIndexingFinished, 600000);

    // Name queries.
    const QStringList words{"report", "invoice", "img_48",    "kitchen", "zurich",
                            "resume", "tax",     "summary 1", "backup_", "shader"};
    const QStringList everywhere{kMetadataQueryLocalComputerScope};
    std::vector<double> firsts, ratios;
    std::printf("%-12s %10s %10s %12s %8s\n", "query", "ours 100", "first", "plocate -i", "ratio");
    for (const QString& word : words) {
        std::vector<double> hundred, first;
        // An untimed warm-up query per word, then 21 timed runs.
        timeQuery(*index, word, everywhere, false);
        for (int i = 0; i < 21; ++i) {
            const auto t = timeQuery(*index, word, everywhere, false);
            hundred.push_back(t.hundred);
            first.push_back(t.firstBatch);
            // firsts pools the first-batch times of all 210 runs across the ten words.
            firsts.push_back(t.firstBatch);
        }
        // -l 100 stops plocate at 100 matches, in line with our time to 100 hits. The goal is a
        // ratio of ours over plocate of at most 1.
        const double plocate =
            medianCommand({"plocate", "-i", "-l", "100", "-d", plocateDb, word.toStdString()}, 11);
        ratios.push_back(median(hundred) / plocate);
        std::printf("%-12s %8.2fms %8.2fms %10.2fms %8.2f\n", qPrintable(word), median(hundred),
                    median(first), plocate, median(hundred) / plocate);
    }
    std::printf("100-hit query / plocate -i: median ratio %.2f, worst %.2f (goal <= 1)\n",
                median(ratios), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("first batch: median %.2f ms (goal < 5 ms)\n", median(firsts));

    std::vector<double> none;
    for (int i = 0; i < 21; ++i)
        none.push_back(timeQuery(*index, QStringLiteral("qzxjvw"), everywhere, false).finished);
    const double plocateNone = medianCommand({"plocate", "-i", "-d", plocateDb, "qzxjvw"}, 11);
    std::printf("no-hit query: ours %.2f ms, plocate -i %.2f ms, ratio %.2f (goal <= 2)\n",
                median(none), plocateNone, median(none) / plocateNone);

    // The find time with hits is compared with our median first batch, and the find time with no
    // hits with our no-hit finish time.
    const double findHits = medianCommand({"find", treeS, "-iname", "*report*"}, 3);
    const double findNone = medianCommand({"find", treeS, "-iname", "*qzxjvw*"}, 3);
    std::printf(
        "find -iname: %.0f ms (hits), %.0f ms (none); speed-up %.0fx and %.0fx (goal >= 100)\n",
        findHits, findNone, findHits / median(firsts), findNone / median(none));

    // Freshness: a created file becomes findable.
    std::vector<double> fresh;
    for (int i = 0; i < 5; ++i) {
        // The process id in the name keeps leftovers from an earlier run from matching at once.
        const QString name = QStringLiteral("bench-fresh-%1-%2.txt").arg(getpid()).arg(i);
        const QString path = tree + u'/' + name;
        clock.restart();
        QFile(path).open(QIODevice::WriteOnly);
        double found = -1;
        // Queries first, then waits up to 200 ms for indexChanged, until the file is found or 5 s
        // pass. A -1 entry means it was never found.
        while (clock.elapsed() < 5000) {
            if (timeQuery(*index, name, everywhere, false).hits > 0) {
                found = ms(clock.nsecsElapsed());
                break;
            }
            waitFor(index.get(), &FileIndex::indexChanged, 200);
        }
        fresh.push_back(found);
        QFile::remove(path);
    }
    std::printf("created file found after: median %.0f ms, worst %.0f ms (goal < 1000)\n",
                median(fresh), *std::max_element(fresh.begin(), fresh.end()));
    // One change at a time in the crowded folder: index-thread CPU per change, and the
    // time until a query sees it.
    const int tid = indexThreadId();
    const QString big = tree + QStringLiteral("/big");
    if (tid && QFileInfo::exists(big)) {
        Changes changes{*index, tid};
        // 334 cycles of three changes each give 1002 samples.
        for (int i = 0; i < 334; ++i)
            changes.cycle(big, i);
        std::vector<double>& cpu = changes.cpu;
        std::vector<double>& seen = changes.seen;
        std::vector<double> sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        // QDir's default filter counts "." and "..", hence the -2. For the percentile with 1002
        // sorted samples, the index is 1002 × 99 / 100 = 991. Never-seen changes (-1) are counted
        // with those over 1 s.
        std::printf("one change in a %lld-entry folder (%zu changes): index-thread CPU median "
                    "%.3f ms (goal <= 1); seen by a query after median %.0f ms, 99th "
                    "percentile %.0f ms, worst %.0f ms, %lld over 1 s (goal <= 1000)\n",
                    (long long)QDir(big).count() - 2, cpu.size(), median(cpu), median(seen),
                    sorted[sorted.size() * 99 / 100], sorted.back(),
                    (long long)std::count_if(seen.begin(), seen.end(),
                                             [](double t) { return t > 1000 || t < 0; }));

        // A 10,000-entry subtree moved into the tree and, once indexed, out again. (Made
        // outside: on a tree past the watch budget a new folder has no watch of its own.)
        const QString sub = tree + QStringLiteral("/remove-me");
        // 100 folders × 99 files is 9900 files; adding the 100 folders and the top folder gives
        // the 10,001 entries the wait below expects.
        const QString made = work + QStringLiteral("/subtree");
        QDir(made).removeRecursively();
        for (int d = 0; d < 100; ++d) {
            const QString folder = made + QStringLiteral("/folder-%1").arg(d);
            QDir().mkpath(folder);
            for (int f = 0; f < 99; ++f)
                QFile(folder + QStringLiteral("/subtree-file-%1.txt").arg(f))
                    .open(QIODevice::WriteOnly);
        }
        const quint64 entriesBefore = index->status().entries;
        // rename moves the subtree in one step, since both paths lie under the work directory. The
        // loop then waits until the entry count grows by 10,001 or 60 s pass.
        QDir().rename(made, sub);
        clock.restart();
        while (index->status().entries < entriesBefore + 10001 && clock.elapsed() < 60000)
            waitFor(index.get(), &FileIndex::indexChanged, 200);
        const quint64 indexed = index->status().entries;
        const QString away = work + QStringLiteral("/removed-subtree");
        QDir(away).removeRecursively();
        // Cleared, so index 0 of each vector holds the removal's figures.
        cpu.clear();
        seen.clear();
        // Waits until a query for the shared file-name prefix finds nothing.
        changes.timed([&] { QDir().rename(sub, away); }, QStringLiteral("subtree-file-"), false);
        QDir(away).removeRecursively();
        std::printf("%llu-entry subtree removed: index-thread CPU %.1f ms (goal <= 50), gone "
                    "from queries after %.0f ms\n",
                    (unsigned long long)(indexed - entriesBefore), cpu[0], seen[0]);

        // Bytes written by the save after 100 changes spread over the crowded folder: 50
        // files touched, 25 renamed, 25 created (the save timer runs every 30 s; the save
        // pending from the changes above is let through first).
        waitForSave(tid, 35000);
        const QStringList files = QDir(big).entryList(QDir::Files, QDir::Unsorted);
        // Picks 75 files spaced files.size() / 75 apart. For example, 7500 files give a step of
        // 100 and indexes 0 to 7400.
        const auto spread = [&](int i) { return big + u'/' + files[i * (files.size() / 75)]; };
        for (int i = 0; i < 50; ++i) {
            QFile file(spread(i));
            file.open(QIODevice::ReadWrite);
            // Each file gets a different modification time, now plus i + 1 seconds, so every one
            // differs from its earlier value.
            file.setFileTime(QDateTime::currentDateTime().addSecs(i + 1),
                             QFileDevice::FileModificationTime);
        }
        for (int i = 50; i < 75; ++i)
            QFile::rename(spread(i), spread(i) + QStringLiteral(".renamed"));
        for (int i = 0; i < 25; ++i)
            QFile(big + QStringLiteral("/saved-%1.txt").arg(i)).open(QIODevice::WriteOnly);
        const qint64 saved = waitForSave(tid, 35000);
        std::printf("bytes written by the save after 100 changes: %lld (goal <= 1048576)\n",
                    (long long)saved);
        // Undoes the renames and removes the created files, so the crowded folder is back to its
        // earlier contents.
        for (int i = 50; i < 75; ++i)
            QFile::rename(spread(i) + QStringLiteral(".renamed"), spread(i));
        for (int i = 0; i < 25; ++i)
            QFile::remove(big + QStringLiteral("/saved-%1.txt").arg(i));
    }

    const quint64 rescansBefore = index->status().rescans;
    const double rescan = timeRescan(*index);
    std::printf("rescan after lost events: %.0f ms, %llu folders re-read\n", rescan,
                (unsigned long long)(index->status().rescans - rescansBefore));
    // Quitting mid-rescan: closing the index ends its thread.
    index->simulateEventOverflow();
    waitFor(index.get(), &FileIndex::indexChanged, 1000);
    clock.restart();
    // Destroying the index ends its thread, so this times the whole shutdown.
    index.reset();
    const double quitRescan = ms(clock.nsecsElapsed());
    {
        // And mid-crawl, on a database of its own.
        const QString crawlDb = work + QStringLiteral("/quit.sqlite");
        for (const char* s : {"", "-wal", "-shm"})
            QFile::remove(crawlDb + QLatin1String(s));
        // A fresh database that is interrupted after 2 s of crawling; its files are removed
        // afterwards.
        FileIndex crawling(crawlDb);
        crawling.setRules({{tree, true}});
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const quint64 entries = crawling.status().entries;
        clock.restart();
        crawling.close();
        std::printf("quit: mid-rescan %.0f ms, mid-crawl %.0f ms (at %llu entries) (goal <= 300)\n",
                    quitRescan, ms(clock.nsecsElapsed()), (unsigned long long)entries);
        for (const char* s : {"", "-wal", "-shm"})
            QFile::remove(crawlDb + QLatin1String(s));
    }

    // Memory: a fresh process loads the saved index.
    {
        QProcess probe;
        // The child runs memoryMode on the saved database. Only the last stdout line is parsed,
        // and the figures print only if it has exactly four space-separated fields.
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory"), db, tree});
        probe.waitForFinished(600000);
        const auto parts = probe.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (parts.size() == 4) {
            const double entries = parts[0].toDouble();
            std::printf(
                "memory: %.1f bytes per entry resident (%.1f in the arrays), %s (goal <= 64)\n",
                parts[1].toDouble() / entries, parts[2].toDouble() / entries,
                parts[3] == "1" ? "loaded from disk" : "NOT loaded from disk");
        }
    }

    // The full suite ends with the content part, and its return value becomes the exit code.
    return contentBench(work);
}
