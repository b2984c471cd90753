// No inotify instance or watch, nor fanotify marks, for the index: other programs hold
// them all.
#include "../core/StreamCapture.h"
#include "IndexFixture.h"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
bool instancesTaken = true;
bool watchesTaken = false;
} // namespace

// Stand in for the C library's, refusing as the kernel does when all are taken.
extern "C" int inotify_init1(int flags) {
    if (instancesTaken) {
        errno = EMFILE;
        return -1;
    }
    return int(::syscall(SYS_inotify_init1, flags));
}

extern "C" int inotify_add_watch(int fd, const char* path, uint32_t mask) {
    if (watchesTaken) {
        errno = ENOSPC;
        return -1;
    }
    return int(::syscall(SYS_inotify_add_watch, fd, path, mask));
}

// Nor a fanotify instance: every folder is left to the five-minute check.
extern "C" int fanotify_init(unsigned int, unsigned int) {
    errno = EMFILE;
    return -1;
}

class IndexNoInotifyTest : public QObject {
    Q_OBJECT

private slots:
    // As when the watches run short: said once, and every folder is looked at by the
    // five-minute check instead.
    void everyFolderIsLeftToTheCheck() {
        instancesTaken = true;
        IndexFixture f;
        f.make(QStringLiteral("docs/report.txt"));
        f.make(QStringLiteral("docs/deep/older.txt"));
        StreamCapture capture(stderr, f.temp.filePath(QStringLiteral("stderr.txt")));
        f.open();
        QCOMPARE(f.index->status().watchedFolders, quint64(0));
        QCOMPARE(f.index->status().unwatchedFolders, quint64(3));

        f.make(QStringLiteral("docs/deep/newer.txt"));
        utimbuf times{1000000, 1000000}; // a time surely unlike the one read
        QCOMPARE(::utime(QFile::encodeName(f.at(QStringLiteral("docs/deep"))).constData(), &times),
                 0);
        f.index->checkUnwatchedFolders();
        QTRY_COMPARE_WITH_TIMEOUT(f.search(QStringLiteral("newer")),
                                  QStringList{"docs/deep/newer.txt"}, 10000);
        f.index.reset();
        QCOMPARE(capture.finish().count(QStringLiteral("re-read every five minutes")), 1);
    }

    // An instance or watches given back later are taken up at the next check; from then
    // on changes are heard of at once.
    void whatIsGivenBackIsTakenUp_data() {
        QTest::addColumn<bool>("instances");
        QTest::newRow("no instance at first") << true;
        QTest::newRow("no watch at first") << false;
    }
    void whatIsGivenBackIsTakenUp() {
        QFETCH(bool, instances);
        instancesTaken = instances;
        watchesTaken = !instances;
        IndexFixture f;
        f.make(QStringLiteral("docs/report.txt"));
        StreamCapture capture(stderr, f.temp.filePath(QStringLiteral("stderr.txt")));
        f.open();
        QCOMPARE(f.index->status().watchedFolders, quint64(0));
        instancesTaken = watchesTaken = false;
        f.index->checkUnwatchedFolders();
        QTRY_COMPARE_WITH_TIMEOUT(f.index->status().watchedFolders, quint64(2), 10000);
        QCOMPARE(f.index->status().unwatchedFolders, quint64(0));
        f.make(QStringLiteral("docs/heard-at-once.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(f.search(QStringLiteral("heard-at-once")),
                                  QStringList{"docs/heard-at-once.txt"}, 10000);
    }
};

QTEST_GUILESS_MAIN(IndexNoInotifyTest)
#include "IndexNoInotifyTest.moc"
