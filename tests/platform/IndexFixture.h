#pragma once

#include "platform/index/FileIndex.h"
#include "platform/index/MetadataQuery.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

// A made-up /proc at `root` for the index's budgets: the user's limit of inotify watches,
// and another process of the user's holding `held` of them; with `markLimit`, fanotify's
// limit of marks too, `marksHeld` of them held by that process.
inline void makeWatchProc(const QString& root, quint64 limit, quint64 held, quint64 markLimit = 0,
                          quint64 marksHeld = 0) {
    QDir().mkpath(root + QStringLiteral("/sys/fs/inotify"));
    QDir().mkpath(root + QStringLiteral("/4242/fd"));
    QDir().mkpath(root + QStringLiteral("/4242/fdinfo"));
    QFile max(root + QStringLiteral("/sys/fs/inotify/max_user_watches"));
    QVERIFY(max.open(QIODevice::WriteOnly));
    max.write(QByteArray::number(limit) + '\n');
    QVERIFY(QFile::link(QStringLiteral("anon_inode:inotify"), root + QStringLiteral("/4242/fd/7")));
    QFile info(root + QStringLiteral("/4242/fdinfo/7"));
    QVERIFY(info.open(QIODevice::WriteOnly));
    info.write("pos:\t0\nflags:\t02004000\nmnt_id:\t15\n");
    for (quint64 wd = 1; wd <= held; ++wd)
        info.write("inotify wd:" + QByteArray::number(wd) +
                   " ino:1a2b sdev:800001 mask:fc6 ignored_mask:0 fhandle-bytes:8 "
                   "fhandle-type:1 f_handle:2b1a000000000000\n");
    if (!markLimit)
        return;
    QDir().mkpath(root + QStringLiteral("/sys/fs/fanotify"));
    QFile maxMarks(root + QStringLiteral("/sys/fs/fanotify/max_user_marks"));
    QVERIFY(maxMarks.open(QIODevice::WriteOnly));
    maxMarks.write(QByteArray::number(markLimit) + '\n');
    QVERIFY(
        QFile::link(QStringLiteral("anon_inode:[fanotify]"), root + QStringLiteral("/4242/fd/8")));
    QFile marks(root + QStringLiteral("/4242/fdinfo/8"));
    QVERIFY(marks.open(QIODevice::WriteOnly));
    marks.write("pos:\t0\nflags:\t02004002\nmnt_id:\t15\nfanotify flags:e00 "
                "event-flags:8000\n");
    for (quint64 mark = 1; mark <= marksHeld; ++mark)
        marks.write("fanotify ino:" + QByteArray::number(mark, 16) +
                    " sdev:800001 mflags:0 mask:4800003a ignored_mask:0 fhandle-bytes:8 "
                    "fhandle-type:1 f_handle:2b1a000000000000\n");
}

// True where the kernel gives this user fanotify marks that report names (5.13 on).
inline bool fanotifyMarksWork() {
    const int fd = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME, O_RDONLY);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// A small tree under a temporary folder and an index over it, kept outside the tree.
struct IndexFixture {
    QTemporaryDir temp;
    std::unique_ptr<FileIndex> index;
    QString procRoot; // a made-up /proc for the watch budget, when set

    QString root() const { return temp.path() + QStringLiteral("/tree"); }
    QString at(const QString& relative) const { return root() + u'/' + relative; }
    QString databasePath() const { return temp.path() + QStringLiteral("/cache/index.sqlite"); }

    // Creates a file ("a/b.txt") or, with a trailing "/", a folder, with its parents.
    void make(const QString& relative, const QByteArray& content = {}, qint64 mtime = 0) const {
        const QString path = at(relative);
        if (relative.endsWith(u'/')) {
            QDir().mkpath(path);
        } else {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        if (mtime) {
            utimbuf times{time_t(mtime), time_t(mtime)};
            ::utime(QFile::encodeName(path).constData(), &times);
        }
    }

    // Opens the index and waits until it has crawled `rules` (default: the tree), and
    // indexed the text content too when asked.
    void open(QList<IndexRule> rules = {}, bool withContent = false) {
        if (rules.isEmpty())
            rules = {{root(), true}};
        QDir().mkpath(root());
        index = std::make_unique<FileIndex>(databasePath());
        if (!procRoot.isEmpty())
            index->readWatchesFrom(procRoot);
        QSignalSpy crawled(index.get(), &FileIndex::crawlFinished);
        QSignalSpy contentIndexed(index.get(), &FileIndex::contentIndexingFinished);
        index->setRules(rules);
        QVERIFY(crawled.wait(20000));
        if (withContent && contentIndexed.isEmpty())
            QVERIFY(contentIndexed.wait(20000));
    }

    void setRules(const QList<IndexRule>& rules) {
        QSignalSpy crawled(index.get(), &FileIndex::crawlFinished);
        index->setRules(rules);
        QVERIFY(crawled.wait(20000));
    }

    // The size the index holds for one file, or -1 when it is not found.
    qint64 indexedSize(const QString& name) {
        MetadataQuery query(index.get());
        query.setPredicate({name, false});
        query.setSearchScopes({kMetadataQueryLocalComputerScope});
        QSignalSpy finished(&query, &MetadataQuery::didFinishGathering);
        query.start();
        if (!finished.wait(10000) || query.resultCount() != 1)
            return -1;
        return query.results()[0]->value(MetadataAttribute::fsSize).toLongLong();
    }

    // Runs a query to its end; returns the hits' paths relative to the tree, best first.
    QStringList search(const QString& text, QStringList scopes = {}, bool content = false) {
        if (scopes.isEmpty())
            scopes = {kMetadataQueryLocalComputerScope};
        MetadataQuery query(index.get());
        query.setPredicate({text, content});
        query.setSearchScopes(scopes);
        query.setBatchSize(1000);
        QSignalSpy finished(&query, &MetadataQuery::didFinishGathering);
        query.start();
        if (!finished.wait(20000))
            return {QStringLiteral("<timeout>")};
        QStringList out;
        for (const auto& item : query.results()) {
            const QString path = item->value(MetadataAttribute::path).toString();
            out.append(path.startsWith(root() + u'/') ? path.mid(root().size() + 1) : path);
        }
        return out;
    }
};
