// The index query as a stream of hit batches, over a real index of a fixture tree:
// windows of 10, the cap of 100, each result examined once, the rule filter, and
// reading hits into records.
#include "core/FileSystemQuery.h"
#include "core/PathHelpers.h"
#include "platform/IndexFixture.h"

#include <QCoro/QCoroTask>

namespace {

// Gathers what one stream yields: each batch in arrival order, and whether the stream reached its
// end.
struct Collected {
    QList<FileSystemQuery::Batch> batches;
    bool ended = false;

    // Flattens the batches into paths, dereferencing each hit's path, so every delivered hit must
    // carry one.
    QStringList paths() const {
        QStringList out;
        for (const auto& batch : batches)
            for (const auto& hit : batch)
                out << *hit.path;
        return out;
    }
    // Batch sizes in order, for example ten entries of 10 when one notification brings 250 hits.
    QList<qsizetype> sizes() const {
        QList<qsizetype> out;
        for (const auto& batch : batches)
            out << batch.size();
        return out;
    }
};

// Pulls batches until next() gives an empty result, then sets ended, which run polls instead of
// awaiting this task; `into` must outlive the stream.
QCoro::Task<> consume(std::shared_ptr<FileSystemQuery::Stream> stream, Collected* into) {
    while (auto batch = co_await stream->next())
        into->batches << *batch;
    into->ended = true;
}

// One index hit with given attributes, for reading tests.
class Item : public MetadataItem {
public:
    explicit Item(QVariantHash values) : m_values(std::move(values)) {}
    // An attribute that is absent gives an invalid QVariant, which is how rows model a missing
    // path or name.
    QVariant value(const QString& attribute) const override { return m_values.value(attribute); }

private:
    QVariantHash m_values;
};

} // namespace

class FileSystemQueryTest : public QObject {
    Q_OBJECT
    IndexFixture f;

    // Runs a whole stream for `text` within the tree, the index delivering at most
    // `perNotification` results per notification.
    Collected run(FileSystemQuery& q, const QString& text, int perNotification,
                  const PathRules& rules = {}, int* notifications = nullptr) {
        // Configures the query before results() is called; only the fixture root is searched, so
        // only fixture files can match.
        q.query().setPredicate({text, false});
        q.query().setSearchScopes({f.root()});
        q.query().setBatchSize(perNotification);
        Collected collected;
        consume(q.results(rules), &collected);
        // Counts gatheringProgress of the MetadataQuery child that results() created, as emitted
        // while QTRY below spins the event loop.
        QSignalSpy progress(q.query().findChild<MetadataQuery*>(),
                            &MetadataQuery::gatheringProgress);
        // The lambda wraps QTRY_VERIFY, whose failure path returns from its enclosing function, so
        // that run can still return a value; it waits up to 20 seconds.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(collected.ended, 20000); }();
        if (notifications)
            *notifications = int(progress.size());
        return collected;
    }

private slots:
    void initTestCase() {
        // 250 "item" files exceed the cap of 100; 35 "hit" files below span several notifications.
        for (int i = 0; i < 250; ++i)
            f.make(QStringLiteral("many/item%1.dat").arg(i));
        for (int i = 0; i < 35; ++i)
            f.make(QStringLiteral("multi/hit%1.txt").arg(i));
        f.make(QStringLiteral("rules/home/Documents/doc-a.txt"));
        f.make(QStringLiteral("rules/home/Library/doc-b.txt"));
        f.make(QStringLiteral("rules/home/doc-c.txt"));
        f.make(QStringLiteral("rules/outside/doc-d.txt"));
        f.make(QStringLiteral("kinds/kindfolder/"));
        f.make(QStringLiteral("kinds/kindfile.txt"), "hello");
        // Opened only after every file is made, so the index covers them all.
        f.open();
    }

    void manyHitsInOneNotificationComeInTensAndStopAtTheCap() {
        FileSystemQuery q(f.index.get());
        int notifications = 0;
        // At 1000 per notification all 250 hits arrive at once; they are handed out as ten batches
        // of 10 and stop at 100, so 150 are never delivered.
        const Collected c = run(q, QStringLiteral("item"), 1000, {}, &notifications);
        QCOMPARE(notifications, 1);
        QCOMPARE(c.sizes(), QList<qsizetype>(10, 10));
        const QStringList paths = c.paths();
        QCOMPARE(paths.size(), 100);
        // A set of the same size proves no path was delivered twice.
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 100);
        // The run is over: query stopped, observers gone, counters back to 0.
        QVERIFY(!q.isRunning());
        QVERIFY(!q.isObserving());
        QCOMPARE(q.totalYieldedResults(), 0);
        QCOMPARE(q.lastProcessedIndex(), 0);
        // Its query is gone, so its did-finish-gathering is never observed.
        QTRY_VERIFY(!q.query().findChild<MetadataQuery*>());
    }

    void hitsOverSeveralNotificationsAreExaminedOnce() {
        FileSystemQuery q(f.index.get());
        int notifications = 0;
        const Collected c = run(q, QStringLiteral("hit"), 7, {}, &notifications);
        // 35 hits at 7 per notification give 35 / 7 = 5 notifications.
        QCOMPARE(notifications, 5);
        // Each notification examines only what it added: seven new results each time.
        QCOMPARE(c.sizes(), QList<qsizetype>(5, 7));
        QStringList expected;
        for (int i = 0; i < 35; ++i)
            expected << f.at(QStringLiteral("multi/hit%1.txt").arg(i));
        QStringList got = c.paths();
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        QVERIFY(!q.isObserving());
    }

    void noHitsEndWhenGatheringFinishes() {
        FileSystemQuery q(f.index.get());
        // Nothing matches, so no batch comes, yet the stream still ends.
        const Collected c = run(q, QStringLiteral("zzqqzz"), 100);
        QVERIFY(c.batches.isEmpty());
        QVERIFY(c.ended);
        QVERIFY(!q.isObserving());
    }

    void rulesFilterTheHits() {
        FileSystemQuery q(f.index.get());
        // rules/home is included and rules/home/Library excluded, so doc-b is dropped; doc-d
        // matches no rule and is kept.
        const PathRules rules{{f.at(QStringLiteral("rules/home")), true},
                              {f.at(QStringLiteral("rules/home/Library")), false}};
        QStringList got = run(q, QStringLiteral("doc-"), 100, rules).paths();
        got.sort();
        QCOMPARE(got, (QStringList{f.at("rules/home/Documents/doc-a.txt"),
                                   f.at("rules/home/doc-c.txt"), f.at("rules/outside/doc-d.txt")}));
    }

    void ruleFilterTable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<PathRules>("rules");
        QTest::addColumn<bool>("kept");
        // Rules written with ~ govern paths under the home directory, which is why the rows build
        // their paths from homeDirectoryPath().
        const PathRules homeAndLibrary{{QStringLiteral("~"), true},
                                       {QStringLiteral("~/Library"), false},
                                       {QStringLiteral("~/Library/CloudStorage"), true}};
        const QString home = homeDirectoryPath();
        QTest::newRow("no rule matches") << "/srv/x" << homeAndLibrary << true;
        QTest::newRow("inside an included folder")
            << home + "/Documents/x" << homeAndLibrary << true;
        QTest::newRow("inside an excluded folder")
            << home + "/Library/x" << homeAndLibrary << false;
        // Reversed list: ~/Library/CloudStorage is the longest matching rule and includes the
        // path, though ~/Library excludes and now comes earlier.
        QTest::newRow("longest rule decides, whatever the list order")
            << home + "/Library/CloudStorage/x"
            << PathRules{homeAndLibrary.at(2), homeAndLibrary.at(1), homeAndLibrary.at(0)} << true;
        QTest::newRow("the rule's own path is governed by it")
            << home + "/Library" << homeAndLibrary << false;
        // ~/Library matches only whole components, so for ~/LibraryX only ~ matches, and it
        // includes.
        QTest::newRow("whole components only") << home + "/LibraryX/x" << homeAndLibrary << true;
        QTest::newRow("equal length: the earlier rule (excluded)")
            << "/data/x" << PathRules{{"/data", false}, {"/data", true}} << false;
        QTest::newRow("equal length: the earlier rule (included)")
            << "/data/x" << PathRules{{"/data", true}, {"/data", false}} << true;
        // "/" matches every absolute path, so with it excluded and no longer rule, everything is
        // dropped.
        QTest::newRow("the root excluded") << "/etc/x" << PathRules{{"/", false}} << false;
    }
    void ruleFilterTable() {
        QFETCH(QString, path);
        QFETCH(PathRules, rules);
        QFETCH(bool, kept);
        QCOMPARE(FileSystemQuery::rulesAllow(path, rules), kept);
    }

    void readingHits_data() {
        QTest::addColumn<QVariantHash>("attributes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("isDirectory");
        // Every row starts from a readable name and path and adds one attribute that varies the
        // type.
        const QVariantHash base{{MetadataAttribute::fsName, QStringLiteral("n")},
                                {MetadataAttribute::path, QStringLiteral("/p/n")}};
        auto with = [&](const QString& key, const QVariant& v) {
            QVariantHash h = base;
            h.insert(key, v);
            return h;
        };
        QTest::newRow("folder") << with(MetadataAttribute::contentType, "public.folder")
                                << "public.folder" << true;
        QTest::newRow("application bundle is no folder")
            << with(MetadataAttribute::contentType, "com.apple.application-bundle")
            << "com.apple.application-bundle" << false;
        QTest::newRow("package is no folder")
            << with(MetadataAttribute::contentType, "com.apple.package") << "com.apple.package"
            << false;
        // Text that is not an identifier is resolved as an extension or a MIME type; unknown text
        // becomes a dynamic type of its own and empty text the generic item.
        QTest::newRow("extension as type")
            << with(MetadataAttribute::contentType, "pdf") << "com.adobe.pdf" << false;
        QTest::newRow("MIME type as type")
            << with(MetadataAttribute::contentType, "text/plain") << "public.plain-text" << false;
        QTest::newRow("unknown text: a type of its own, as an extension")
            << with(MetadataAttribute::contentType, "nosuchtype") << "dyn.ext.nosuchtype" << false;
        QTest::newRow("empty text: the generic item")
            << with(MetadataAttribute::contentType, QString("")) << "public.item" << false;
        // With no content type, isDirectory comes from the type tree: true for a list naming
        // public.directory, false for a list without it or for a plain string.
        QTest::newRow("no type, folder by tree")
            << with(MetadataAttribute::contentTypeTree,
                    QStringList{"public.folder", "public.directory", "public.item"})
            << QString() << true;
        QTest::newRow("no type, tree without directory")
            << with(MetadataAttribute::contentTypeTree, QStringList{"public.data"}) << QString()
            << false;
        QTest::newRow("no type, tree not a list")
            << with(MetadataAttribute::contentTypeTree, "public.directory") << QString() << false;
        // A type that is not text gives no content type and no directory.
        QTest::newRow("type not text")
            << with(MetadataAttribute::contentType, 42) << QString() << false;
    }
    void readingHits() {
        QFETCH(QVariantHash, attributes);
        QFETCH(QString, type);
        QFETCH(bool, isDirectory);
        // FileMetadata is read straight from the item, with no index involved.
        const FileSystemQuery::FileMetadata hit{Item(attributes)};
        // An absent contentType compares as an empty string.
        QCOMPARE(hit.contentType ? hit.contentType->identifier() : QString(), type);
        QCOMPARE(hit.isDirectory, isDirectory);
        QCOMPARE(hit.fileName, QStringLiteral("n"));
    }

    void hitsFromTheIndexCarryTheirFacts() {
        FileSystemQuery q(f.index.get());
        // "kind" also matches the parent folder kinds, which is why three names are expected.
        const Collected c = run(q, QStringLiteral("kind"), 100);
        QHash<QString, FileSystemQuery::FileMetadata> byName;
        for (const auto& batch : c.batches)
            for (const auto& hit : batch)
                byName.insert(*hit.fileName, hit);
        QCOMPARE(byName.size(), 3);
        QVERIFY(byName.value("kindfolder", FileSystemQuery::FileMetadata{Item({})}).isDirectory);
        const auto file = byName.value("kindfile.txt", FileSystemQuery::FileMetadata{Item({})});
        QVERIFY(!file.isDirectory);
        // kindfile.txt was written with "hello", 5 bytes.
        QCOMPARE(file.fileSize, 5);
        QCOMPARE(file.path, f.at("kinds/kindfile.txt"));
        QVERIFY(file.contentType && file.contentType->conforms(ContentType::plainText()));
    }

    void unreadableHitsAreSkipped() {
        // Not an item, no path, no name, a name that is no text: none is delivered.
        const QVariantHash noPath{{MetadataAttribute::fsName, QStringLiteral("x")}};
        const QVariantHash noName{{MetadataAttribute::path, QStringLiteral("/x")}};
        const QVariantHash badName{{MetadataAttribute::fsName, 7},
                                   {MetadataAttribute::path, QStringLiteral("/x")}};
        for (const QVariantHash& h : {noPath, noName, badName}) {
            const FileSystemQuery::FileMetadata hit{Item(h)};
            // Each case must lose its path or its name; a name that is not text reads as no name.
            QVERIFY(!hit.path || !hit.fileName);
        }
    }
};

QTEST_GUILESS_MAIN(FileSystemQueryTest)
#include "FileSystemQueryTest.moc"
