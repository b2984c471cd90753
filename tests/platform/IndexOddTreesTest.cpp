// Trees that real machines have: very deep ones, mount loops, network mounts.
#include "IndexFixture.h"

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Removes what lies under a folder through descriptors: paths past PATH_MAX cannot
// be named, so QDir cannot remove them.
void removeContents(int dirfd) {
    DIR* dir = ::fdopendir(dirfd);
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (::unlinkat(dirfd, name, 0) == 0)
            continue;
        const int child = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (child >= 0)
            removeContents(child);
        ::unlinkat(dirfd, name, AT_REMOVEDIR);
        ::rewinddir(dir);
    }
    ::closedir(dir);
}

// A chain of `levels` folders named `name` under `at`, with a file at its bottom.
void makeChain(const QString& at, const QByteArray& name, int levels, const char* file) {
    int fd = ::open(QFile::encodeName(at).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ::mkdirat(fd, name.constData(), 0755);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    QVERIFY(fd >= 0);
    ::close(::openat(fd, file, O_CREAT | O_WRONLY, 0644));
    ::close(fd);
}

bool bind(const QString& from, const QString& to) {
    return ::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr,
                   MS_BIND, nullptr) == 0;
}
} // namespace

class IndexOddTreesTest : public QObject {
    Q_OBJECT
    bool m_canMount = false;

private slots:
    void initTestCase() {
        // Bind mounts in a mount namespace of our own, so none outlives the test. Done
        // before any thread starts: threads inherit it.
        m_canMount = ::unshare(CLONE_NEWNS) == 0 &&
                     ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    // 1,000 levels are indexed and found; a chain whose paths pass PATH_MAX is indexed
    // down to the limit, the rest counted as left out.
    void deepTrees() {
        IndexFixture f;
        QDir().mkpath(f.root());
        makeChain(f.root(), "d", 1000, "bottom-file.txt");
        const QByteArray longName(60, 'x');
        makeChain(f.root(), longName, 100, "unreachable-file.txt");
        f.open();
        QString expected;
        for (int i = 0; i < 1000; ++i)
            expected += QStringLiteral("d/");
        QCOMPARE(f.search(QStringLiteral("bottom-file")),
                 QStringList{expected + "bottom-file.txt"});
        QCOMPARE(f.search(QStringLiteral("unreachable-file")), QStringList{});
        // Each level adds 61 bytes: the deepest folder kept is the last whose path fits.
        const qsizetype rootLength = QFile::encodeName(f.root()).size();
        const qsizetype kept = (PATH_MAX - 1 - rootLength) / 61;
        QCOMPARE(f.search(QString::fromLatin1(longName)).size(), kept);
        QCOMPARE(f.index->status().skippedLongPaths, 1u);
        f.index.reset();
        removeContents(::open(QFile::encodeName(f.root()).constData(), O_RDONLY | O_DIRECTORY));
    }

    // A folder mounted inside itself, and a second view of a folder elsewhere in the
    // tree: each folder is read once.
    void mountLoopsAreReadOnce() {
        if (!m_canMount)
            QSKIP("bind mounts are not allowed here");
        IndexFixture f;
        f.make(QStringLiteral("a/inside-file.txt"));
        f.make(QStringLiteral("a/sub/loop/"));
        f.make(QStringLiteral("b/"));
        QVERIFY(bind(f.at(QStringLiteral("a")), f.at(QStringLiteral("a/sub/loop"))));
        QVERIFY(bind(f.at(QStringLiteral("a")), f.at(QStringLiteral("b"))));
        f.open();
        const QStringList hits = f.search(QStringLiteral("inside-file"));
        const QStringList loops = f.search(QStringLiteral("loop"));
        ::umount2(QFile::encodeName(f.at(QStringLiteral("b"))).constData(), MNT_DETACH);
        ::umount2(QFile::encodeName(f.at(QStringLiteral("a/sub/loop"))).constData(), MNT_DETACH);
        // Whichever path the crawl met first is the one indexed.
        QCOMPARE(hits.size(), 1);
        QVERIFY(hits[0] == "a/inside-file.txt" || hits[0] == "b/inside-file.txt");
        QCOMPARE(loops.size(), 1);
        QVERIFY(loops[0].endsWith(QStringLiteral("/sub/loop")));
    }

    // A loop mounted while the index watches: the new folder is not descended into.
    void mountLoopMadeLater() {
        if (!m_canMount)
            QSKIP("bind mounts are not allowed here");
        IndexFixture f;
        f.make(QStringLiteral("a/inside-file.txt"));
        f.make(QStringLiteral("a/sub/"));
        f.open();
        QSignalSpy changed(f.index.get(), &FileIndex::indexChanged);
        f.make(QStringLiteral("a/sub/loop/"));
        QVERIFY(changed.wait(10000));
        QVERIFY(bind(f.at(QStringLiteral("a")), f.at(QStringLiteral("a/sub/loop"))));
        f.index->simulateEventOverflow();
        QTest::qWait(500);
        QTRY_COMPARE_WITH_TIMEOUT(f.index->status().crawling, false, 10000);
        const QStringList hits = f.search(QStringLiteral("inside-file"));
        ::umount2(QFile::encodeName(f.at(QStringLiteral("a/sub/loop"))).constData(), MNT_DETACH);
        QCOMPARE(hits, QStringList{"a/inside-file.txt"});
    }

    // Network and FUSE mounts are not crossed, unless a rule names a folder on one.
    void networkMountsAreLeftOut() {
        IndexFixture f;
        f.make(QStringLiteral("local/local-file.txt"));
        f.make(QStringLiteral("net/remote-file.txt"));
        f.make(QStringLiteral("net/named/named-file.txt"));
        f.make(QStringLiteral("fuse mount/remote-fuse-file.txt"));
        f.make(QStringLiteral("disk/disk-file.txt"));
        const QByteArray root = QFile::encodeName(f.root());
        QFile table(f.temp.path() + QStringLiteral("/mountinfo"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                    "40 22 0:40 / " +
                    root +
                    "/net rw,relatime shared:2 - nfs4 srv:/export rw\n"
                    "41 22 0:41 / " +
                    root +
                    "/fuse\\040mount rw - fuse.sshfs me@srv: rw\n"
                    "42 22 8:2 / " +
                    root + "/disk rw - ext4 /dev/sdb1 rw\n");
        table.close();
        QDir().mkpath(f.root());
        f.index = std::make_unique<FileIndex>(f.databasePath());
        f.index->readMountsFrom(table.fileName());
        f.setRules({{f.root(), true}, {f.at(QStringLiteral("net/named")), true}});
        QStringList hits = f.search(QStringLiteral("-file"));
        hits.sort();
        QCOMPARE(hits, (QStringList{"disk/disk-file.txt", "local/local-file.txt",
                                    "net/named/named-file.txt"}));
    }
};

QTEST_GUILESS_MAIN(IndexOddTreesTest)
#include "IndexOddTreesTest.moc"
