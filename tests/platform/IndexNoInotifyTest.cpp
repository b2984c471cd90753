// No inotify instance for the index: every one the user may have is taken.
#include "../core/StreamCapture.h"
#include "IndexFixture.h"

#include <cerrno>

// Stands in for the C library's: the user's inotify instances are all taken.
extern "C" int inotify_init1(int) {
    errno = EMFILE;
    return -1;
}

class IndexNoInotifyTest : public QObject {
    Q_OBJECT

private slots:
    // As when the watches run short: said once, and every folder is looked at by the
    // five-minute check instead.
    void everyFolderIsLeftToTheCheck() {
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
};

QTEST_GUILESS_MAIN(IndexNoInotifyTest)
#include "IndexNoInotifyTest.moc"
