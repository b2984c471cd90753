// Live updates: changes under indexed folders reach the index through inotify.
#include "../core/StreamCapture.h"
#include "IndexFixture.h"

#include <fcntl.h>
#include <unistd.h>

class IndexLiveTest : public QObject {
    Q_OBJECT
    IndexFixture f;

    // Runs `change` and waits until the index has applied what it caused.
    template <typename Change> bool applied(Change change) {
        QSignalSpy changed(f.index.get(), &FileIndex::indexChanged);
        change();
        return changed.wait(10000);
    }
    QString outside(const QString& name) const { return f.temp.path() + u'/' + name; }

private slots:
    void initTestCase() {
        f.make(QStringLiteral("docs/report-old.txt"), "x");
        f.make(QStringLiteral("docs/sub/deep-report.txt"), "x");
        f.make(QStringLiteral("unrelated.txt"));
        f.open();
    }

    void createdFileIsFound() {
        QVERIFY(applied([&] { f.make(QStringLiteral("docs/fresh-note.txt")); }));
        QCOMPARE(f.search(QStringLiteral("fresh-note")), QStringList{"docs/fresh-note.txt"});
    }

    // A change is applied by the name the event carries: its folder is not read again.
    void changesAreAppliedByName() {
        const quint64 rescans = f.index->status().rescans;
        QVERIFY(applied([&] { f.make(QStringLiteral("docs/by-name.txt")); }));
        QVERIFY(applied([&] { QVERIFY(QFile::remove(f.at(QStringLiteral("docs/by-name.txt")))); }));
        // A name that is not UTF-8 is left out and counted, as in a crawl.
        const quint64 skipped = f.index->status().skippedNames;
        const QByteArray odd = QFile::encodeName(f.root()) + "/docs/odd\xff-name.txt";
        ::close(::open(odd.constData(), O_CREAT | O_WRONLY, 0644));
        QTRY_COMPARE_WITH_TIMEOUT(f.index->status().skippedNames, skipped + 1, 10000);
        ::unlink(odd.constData());
        QCOMPARE(f.search(QStringLiteral("-name")), QStringList{});
        QCOMPARE(f.index->status().rescans, rescans);
    }

    void createdFolderIsWatched() {
        QVERIFY(applied([&] { f.make(QStringLiteral("docs/newdir/")); }));
        QVERIFY(applied([&] { f.make(QStringLiteral("docs/newdir/inside-new.txt")); }));
        QCOMPARE(f.search(QStringLiteral("inside-new")), QStringList{"docs/newdir/inside-new.txt"});
    }

    void deletedFileIsGone() {
        f.make(QStringLiteral("docs/doomed.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(f.search(QStringLiteral("doomed")).size(), 1, 10000);
        QVERIFY(applied([&] { QVERIFY(QFile::remove(f.at(QStringLiteral("docs/doomed.txt")))); }));
        QCOMPARE(f.search(QStringLiteral("doomed")), QStringList{});
    }

    void renamedFile() {
        QVERIFY(applied([&] {
            QVERIFY(QFile::rename(f.at(QStringLiteral("docs/report-old.txt")),
                                  f.at(QStringLiteral("docs/report-new.txt"))));
        }));
        QCOMPARE(f.search(QStringLiteral("report-")), QStringList{"docs/report-new.txt"});
    }

    void renamedFolderMovesItsSubtree() {
        QVERIFY(applied([&] {
            QVERIFY(QDir().rename(f.at(QStringLiteral("docs/sub")),
                                  f.at(QStringLiteral("docs/moved"))));
        }));
        QCOMPARE(f.search(QStringLiteral("deep-report")),
                 QStringList{"docs/moved/deep-report.txt"});
        // The moved folder is watched under its new place.
        QVERIFY(applied([&] { f.make(QStringLiteral("docs/moved/after-move.txt")); }));
        QCOMPARE(f.search(QStringLiteral("after-move")), QStringList{"docs/moved/after-move.txt"});
    }

    void movedInAndOut() {
        QDir().mkpath(outside(QStringLiteral("incoming/nested")));
        QFile(outside(QStringLiteral("incoming/nested/arrival.txt"))).open(QIODevice::WriteOnly);
        QVERIFY(applied([&] {
            QVERIFY(QDir().rename(outside(QStringLiteral("incoming")),
                                  f.at(QStringLiteral("incoming"))));
        }));
        QCOMPARE(f.search(QStringLiteral("arrival")), QStringList{"incoming/nested/arrival.txt"});

        QVERIFY(applied([&] {
            QVERIFY(
                QDir().rename(f.at(QStringLiteral("incoming")), outside(QStringLiteral("gone"))));
        }));
        QCOMPARE(f.search(QStringLiteral("arrival")), QStringList{});
        QCOMPARE(f.search(QStringLiteral("nested")), QStringList{});
    }

    void modifiedFileHasItsNewSize() {
        QVERIFY(applied([&] { f.make(QStringLiteral("unrelated.txt"), "1234567"); }));
        MetadataQuery query(f.index.get());
        query.setPredicate({QStringLiteral("unrelated"), false});
        query.setSearchScopes({kMetadataQueryLocalComputerScope});
        QSignalSpy finished(&query, &MetadataQuery::didFinishGathering);
        query.start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(query.resultCount(), 1);
        QCOMPARE(query.results()[0]->value(MetadataAttribute::fsSize).toLongLong(), 7);
    }

    // A change the watcher never hears of (a write through a hard link outside the
    // tree) is picked up by the rescan that follows a lost-events overflow.
    void overflowRescans() {
        const QString inside = f.at(QStringLiteral("docs/linked.txt"));
        f.make(QStringLiteral("docs/linked.txt"), "1");
        // Every event of the write itself has been applied before the unheard change.
        QTRY_COMPARE_WITH_TIMEOUT(f.indexedSize(QStringLiteral("linked.txt")), 1, 10000);
        QVERIFY(::link(QFile::encodeName(inside).constData(),
                       QFile::encodeName(outside(QStringLiteral("hardlink"))).constData()) == 0);
        QFile hard(outside(QStringLiteral("hardlink")));
        QVERIFY(hard.open(QIODevice::Append));
        hard.write("23456789");
        hard.close();
        QCOMPARE(f.indexedSize(QStringLiteral("linked.txt")), 1); // nothing told the index

        f.index->simulateEventOverflow();
        QTRY_COMPARE_WITH_TIMEOUT(f.indexedSize(QStringLiteral("linked.txt")), 9, 10000);
    }

    void changesSurviveARestart() {
        f.index.reset();
        f.make(QStringLiteral("docs/while-away.txt"));
        f.open();
        QVERIFY(f.index->status().loadedFromDisk);
        QCOMPARE(f.search(QStringLiteral("while-away")), QStringList{"docs/while-away.txt"});
        QCOMPARE(f.search(QStringLiteral("fresh-note")), QStringList{"docs/fresh-note.txt"});
    }

    // Restarting with other rules keeps what both cover, and keeps watching it.
    void restartWithOtherRulesKeepsWatching() {
        f.index.reset();
        f.open({{f.root(), true}, {f.at(QStringLiteral("docs/moved")), false}});
        QVERIFY(f.index->status().loadedFromDisk);
        QCOMPARE(f.search(QStringLiteral("deep-report")), QStringList{});
        QVERIFY(applied([&] { f.make(QStringLiteral("docs/after-restart.txt")); }));
        QCOMPARE(f.search(QStringLiteral("after-restart")), QStringList{"docs/after-restart.txt"});
    }

    // Watches and marks are shared with the user's other programs: the index takes at
    // most half of those still free, watches first, and says once that the folders left
    // over are re-read instead.
    void watchesLeaveHalfOfTheFreeOnesToOthers_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("heldByOthers");
        QTest::addColumn<int>("markLimit");
        QTest::addColumn<int>("marksHeld");
        QTest::addColumn<int>("watched");
        QTest::newRow("others hold most") << 1000 << 990 << 0 << 0 << 5;
        QTest::newRow("others hold all") << 1000 << 1000 << 0 << 0 << 0;
        QTest::newRow("plenty free") << 1000 << 10 << 0 << 0 << 21;
        QTest::newRow("marks take the rest") << 1000 << 990 << 1000 << 0 << 21;
        QTest::newRow("marks only") << 1000 << 1000 << 1000 << 10 << 21;
        QTest::newRow("marks run short too") << 1000 << 990 << 1000 << 994 << 8;
    }
    void watchesLeaveHalfOfTheFreeOnesToOthers() {
        QFETCH(int, limit);
        QFETCH(int, heldByOthers);
        QFETCH(int, markLimit);
        QFETCH(int, marksHeld);
        QFETCH(int, watched);
        if (markLimit && !fanotifyMarksWork())
            QSKIP("this kernel gives no fanotify marks");
        IndexFixture own;
        for (int i = 0; i < 20; ++i)
            own.make(QStringLiteral("folder%1/").arg(i));
        own.procRoot = own.temp.filePath(QStringLiteral("proc"));
        makeWatchProc(own.procRoot, quint64(limit), quint64(heldByOthers), quint64(markLimit),
                      quint64(marksHeld));
        StreamCapture capture(stderr, own.temp.filePath(QStringLiteral("stderr.txt")));
        own.open();
        QCOMPARE(own.index->status().watchedFolders, quint64(watched));
        QCOMPARE(own.index->status().unwatchedFolders, quint64(21 - watched));
        own.make(QStringLiteral("folder19/late/"));
        own.index->simulateEventOverflow(); // meets the budget again
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("late")), QStringList{"folder19/late"},
                                  10000);
        own.index.reset();
        QCOMPARE(capture.finish().count(QStringLiteral("re-read every five minutes")),
                 watched < 21 ? 1 : 0);
    }

    // Folders left without a watch are looked at every five minutes: only those whose
    // time moved since they were read are read again.
    void checkOfUnwatchedFoldersRereadsOnlyChangedOnes() {
        IndexFixture own;
        for (int i = 0; i < 10; ++i)
            own.make(QStringLiteral("folder%1/file%1.txt").arg(i));
        own.procRoot = own.temp.filePath(QStringLiteral("proc"));
        makeWatchProc(own.procRoot, 1000, 1000); // others hold every watch
        StreamCapture capture(stderr, own.temp.filePath(QStringLiteral("stderr.txt")));
        own.open();
        QCOMPARE(own.index->status().unwatchedFolders, quint64(11));
        const quint64 rescans = own.index->status().rescans;
        own.make(QStringLiteral("folder3/unheard-of.txt"));
        // The folder's time surely differs from the one read, however coarse the clock.
        utimbuf times{1000000, 1000000};
        QCOMPARE(::utime(QFile::encodeName(own.at(QStringLiteral("folder3"))).constData(), &times),
                 0);
        own.index->checkUnwatchedFolders();
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("unheard-of")),
                                  QStringList{"folder3/unheard-of.txt"}, 10000);
        QCOMPARE(own.index->status().rescans, rescans + 1);

        // A folder removed is no longer counted among those without a watch.
        QVERIFY(QDir(own.at(QStringLiteral("folder5"))).removeRecursively());
        utimbuf later{2000000, 2000000};
        QCOMPARE(::utime(QFile::encodeName(own.root()).constData(), &later), 0);
        own.index->checkUnwatchedFolders();
        QTRY_COMPARE_WITH_TIMEOUT(own.index->status().unwatchedFolders, quint64(10), 10000);
        QCOMPARE(own.search(QStringLiteral("file5")), QStringList{});
    }

    // Folders beyond the watches hear of changes through marks, at once: no check needed.
    void changesInMarkedFoldersAreHeardAtOnce() {
        if (!fanotifyMarksWork())
            QSKIP("this kernel gives no fanotify marks");
        IndexFixture own;
        own.make(QStringLiteral("docs/old-name.txt"));
        own.make(QStringLiteral("docs/grows.txt"), "x");
        own.make(QStringLiteral("moving/inside/deep-file.txt"));
        own.make(QStringLiteral("gone.txt"));
        own.procRoot = own.temp.filePath(QStringLiteral("proc"));
        makeWatchProc(own.procRoot, 1000, 1000, 1000, 0);
        StreamCapture capture(stderr, own.temp.filePath(QStringLiteral("stderr.txt")));
        own.open();
        QCOMPARE(own.index->status().watchedFolders, quint64(4));
        QCOMPARE(own.index->status().unwatchedFolders, quint64(0));

        own.make(QStringLiteral("docs/new-file.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("new-file")),
                                  QStringList{"docs/new-file.txt"}, 10000);
        QVERIFY(QFile::rename(own.at(QStringLiteral("docs/old-name.txt")),
                              own.at(QStringLiteral("docs/renamed.txt"))));
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("renamed")),
                                  QStringList{"docs/renamed.txt"}, 10000);
        QCOMPARE(own.search(QStringLiteral("old-name")), QStringList{});
        QVERIFY(QFile::remove(own.at(QStringLiteral("gone.txt"))));
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("gone")), QStringList{}, 10000);
        own.make(QStringLiteral("docs/grows.txt"), QByteArray(5000, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(own.indexedSize(QStringLiteral("grows.txt")), 5000, 10000);
        // A folder moved keeps its mark; one created gets one.
        QVERIFY(QDir().rename(own.at(QStringLiteral("moving")), own.at(QStringLiteral("moved"))));
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("deep-file")),
                                  QStringList{"moved/inside/deep-file.txt"}, 10000);
        own.make(QStringLiteral("moved/inside/later.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("later")),
                                  QStringList{"moved/inside/later.txt"}, 10000);
        own.make(QStringLiteral("fresh/"));
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("fresh")), QStringList{"fresh"}, 10000);
        own.make(QStringLiteral("fresh/within.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("within")),
                                  QStringList{"fresh/within.txt"}, 10000);
        // A folder deleted gives its mark back.
        QVERIFY(QDir(own.at(QStringLiteral("docs"))).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("renamed")), QStringList{}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(own.index->status().watchedFolders, quint64(4), 10000);
        own.index.reset();
        QCOMPARE(capture.finish().count(QStringLiteral("re-read every five minutes")), 0);
    }

    // Folders that leave the index give their marks back to the kernel, not only to the
    // count: marks are one of the user's budgets.
    void marksOfFoldersLeavingTheIndexAreGivenBack() {
        if (!fanotifyMarksWork())
            QSKIP("this kernel gives no fanotify marks");
        const auto marksHeld = [] {
            int held = 0;
            const QDir fds(QStringLiteral("/proc/self/fd"));
            for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
                char target[64];
                const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(),
                                             target, sizeof target);
                if (n <= 0 || QByteArray(target, n) != "anon_inode:[fanotify]")
                    continue;
                QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
                if (info.open(QIODevice::ReadOnly))
                    held += int(info.readAll().count("fanotify ino:"));
            }
            return held;
        };
        IndexFixture own;
        own.make(QStringLiteral("kept/inner/"));
        own.make(QStringLiteral("dropped/inner/"));
        own.procRoot = own.temp.filePath(QStringLiteral("proc"));
        makeWatchProc(own.procRoot, 1000, 1000, 1000, 0);
        StreamCapture capture(stderr, own.temp.filePath(QStringLiteral("stderr.txt")));
        own.open();
        QCOMPARE(marksHeld(), 5);
        own.setRules({{own.at(QStringLiteral("kept")), true}});
        QTRY_COMPARE_WITH_TIMEOUT(own.index->status().watchedFolders, quint64(2), 10000);
        QCOMPARE(marksHeld(), 2);
    }

    // Each check looks a folder up by its path as it is then: under a folder replaced by
    // another of the same name, what the new one holds is found.
    void checkLooksBelowAReplacedFolder() {
        IndexFixture own;
        for (int i = 0; i < 6; ++i)
            own.make(QStringLiteral("top/mid/sub%1/leaf/file%1.txt").arg(i));
        own.procRoot = own.temp.filePath(QStringLiteral("proc"));
        makeWatchProc(own.procRoot, 1000, 1000);
        StreamCapture capture(stderr, own.temp.filePath(QStringLiteral("stderr.txt")));
        own.open();
        // Times surely unlike those read, however coarse the clock.
        const auto touch = [&](const QString& folder, time_t time) {
            utimbuf times{time, time};
            QCOMPARE(::utime(QFile::encodeName(own.at(folder)).constData(), &times), 0);
        };
        // A check before the change, as the one five minutes earlier.
        own.make(QStringLiteral("top/earlier.txt"));
        touch(QStringLiteral("top"), 1000000);
        own.index->checkUnwatchedFolders();
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("earlier")),
                                  QStringList{"top/earlier.txt"}, 10000);

        QVERIFY(
            QDir().rename(own.at(QStringLiteral("top/mid")), own.at(QStringLiteral("old-mid"))));
        own.make(QStringLiteral("top/mid/sub3/leaf/replacement.txt"));
        touch(QStringLiteral("top/mid/sub3/leaf"), 1000000);
        touch(QStringLiteral("top"), 2000000);
        touch(QString(), 2000000);
        own.index->checkUnwatchedFolders();
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("replacement")),
                                  QStringList{"top/mid/sub3/leaf/replacement.txt"}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(own.search(QStringLiteral("file3")),
                                  QStringList{"old-mid/sub3/leaf/file3.txt"}, 10000);
    }
};

QTEST_GUILESS_MAIN(IndexLiveTest)
#include "IndexLiveTest.moc"
