// Queries over a crawled fixture tree: folding, ranking, scopes, batches and stop.
#include "IndexFixture.h"

#include "platform/index/Fold.h"

#include <QPointer>

// Tests queries against one fixture tree that initTestCase builds and crawls once; every other
// slot reads the shared fixture `f` and must run after it. Most slots search through `f.search`
// with a text and optional scope folders and compare the relative paths returned. The rest drive a
// MetadataQuery directly: they set a predicate, scopes and batch size, call start, and watch
// gatheringProgress and didFinishGathering through signal spies. The data-driven slots feed texts
// for folding, scope lists and strings for the fold functions themselves.
class IndexQueryTest : public QObject {
    Q_OBJECT
    IndexFixture f;

private slots:
    void initTestCase() {
        const QString nfc = QString::fromUtf8("\xC3\x89t\xC3\xA9"); // "Été" composed
        const QString nfd = nfc.normalized(QString::NormalizationForm_D);
        // The same name is written once composed and once in decomposition form D, so the folding
        // rows can require that any one spelling finds both files.
        f.make(QStringLiteral("fold/") + nfc + QStringLiteral(" composed.txt"));
        f.make(QStringLiteral("fold/") + nfd + QStringLiteral(" decomposed.txt"));
        f.make(QStringLiteral("fold/MiXeD Case.TXT"));
        f.make(QStringLiteral("fold/100% real_file \"quoted\" *star* it's.txt"));
        // A decoy for the percent and underscore rows: if `%` or `_` acted as wildcards, "100%"
        // and "real_file" would also match this name.
        f.make(QStringLiteral("fold/100x realxfile.txt"));
        f.make(QString::fromUtf8("fold/Stra\xC3\x9F"
                                 "e.txt"));
        f.make(QString::fromUtf8("fold/\xEF\xAC\x81le.md"));

        // Ranking: start of name, then start of a word, then inside; shorter, then newer.
        f.make(QStringLiteral("rank/note/"), {}, 1000);
        // Same length as notez.txt but with the smaller third argument, so under the "then newer"
        // rule notez.txt must rank ahead of it.
        f.make(QStringLiteral("rank/notes.txt"), "", 1000);
        f.make(QStringLiteral("rank/notez.txt"), "", 2000);
        f.make(QStringLiteral("rank/my-note.md"), "", 3000);
        f.make(QStringLiteral("rank/a_very_long_note_name.txt"), "", 3000);
        f.make(QStringLiteral("rank/keynote.key"), "", 3000);

        f.make(QStringLiteral("scope/a/apple.txt"));
        f.make(QStringLiteral("scope/b/apple.txt"));
        f.make(QStringLiteral("scope/ab/apple.txt")); // shares a prefix with "a"

        f.make(QStringLiteral("attr/attrfile.txt"), "12345");
        f.make(QStringLiteral("bundle/Tool.app/Contents/"));
        // 250 files whose names all contain "item"; the batch tests count notifications against
        // this total.
        for (int i = 0; i < 250; ++i)
            f.make(QStringLiteral("many/item%1.dat").arg(i));
        // Crawls the whole tree once; every later slot searches this index without changing it.
        f.open();
    }

    void folding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The exact names on disk: the composed name, and its form D version with "composed"
        // replaced by "decomposed".
        const QStringList both{
            QString::fromUtf8("fold/\xC3\x89t\xC3\xA9 composed.txt"),
            QString::fromUtf8("fold/\xC3\x89t\xC3\xA9 composed.txt")
                .normalized(QString::NormalizationForm_D)
                .replace(QStringLiteral("composed"), QStringLiteral("decomposed"))};
        QTest::newRow("plain letters find both forms") << "ete" << both;
        QTest::newRow("accented text finds both forms")
            << QString::fromUtf8("\xC3\xA9T\xC3\xA9") << both;
        QTest::newRow("decomposed text finds both forms")
            << QString::fromUtf8("\xC3\xA9t\xC3\xA9").normalized(QString::NormalizationForm_D)
            << both;
        QTest::newRow("case") << "mixed case.txt" << QStringList{"fold/MiXeD Case.TXT"};
        const QStringList special{"fold/100% real_file \"quoted\" *star* it's.txt"};
        QTest::newRow("percent") << "100%" << special;
        QTest::newRow("underscore") << "real_file" << special;
        QTest::newRow("double quote") << "\"quoted\"" << special;
        QTest::newRow("star") << "*star*" << special;
        QTest::newRow("apostrophe") << "it's" << special;
        // A one-character query still has to match inside a name.
        QTest::newRow("one character") << "%" << special;
        QTest::newRow("no hit") << "zzqqzz" << QStringList{};
        // Full case folding: one character may fold to two.
        const QStringList street{QString::fromUtf8("fold/Stra\xC3\x9F"
                                                   "e.txt")};
        QTest::newRow("sharp s by ss") << "STRASSE" << street;
        QTest::newRow("sharp s by itself") << QString::fromUtf8("stra\xC3\x9F"
                                                                "e")
                                           << street;
        QTest::newRow("capital sharp s") << QString::fromUtf8("STRA\xE1\xBA\x9E"
                                                              "E")
                                         << street;
        QTest::newRow("ligature by letters")
            << "FILE.md" << QStringList{QString::fromUtf8("fold/\xEF\xAC\x81le.md")};
    }
    // Searches only under fold/ and sorts both lists, so rank order plays no part here.
    void folding() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList hits = f.search(text, {f.at(QStringLiteral("fold"))});
        hits.sort();
        expected.sort();
        QCOMPARE(hits, expected);
    }

    void twoCharacterQuery() {
        // Two characters in the wrong case still find the single name that contains them.
        const QStringList hits = f.search(QStringLiteral("EZ"), {f.at(QStringLiteral("rank"))});
        QCOMPARE(hits, QStringList{QStringLiteral("rank/notez.txt")});
    }

    void rankingOrder() {
        // Trace: "rank/note" equals the text and is shortest; notez and notes both start with it,
        // and notez is newer; my-note.md and a_very_long_note_name.txt start a word, the shorter
        // first; keynote.key matches only inside a word.
        const QStringList hits = f.search(QStringLiteral("note"), {f.at(QStringLiteral("rank"))});
        QCOMPARE(hits,
                 (QStringList{"rank/note", "rank/notez.txt", "rank/notes.txt", "rank/my-note.md",
                              "rank/a_very_long_note_name.txt", "rank/keynote.key"}));
    }

    void scopes_data() {
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<QStringList>("expected");
        // scope/ab must not count as lying under scope/a, so scope matching stops at folder
        // boundaries and does not compare bare string prefixes.
        QTest::newRow("one folder") << QStringList{"scope/a"} << QStringList{"scope/a/apple.txt"};
        QTest::newRow("two folders") << QStringList{"scope/a", "scope/b"}
                                     << QStringList{"scope/a/apple.txt", "scope/b/apple.txt"};
        QTest::newRow("parent folder")
            << QStringList{"scope"}
            << QStringList{"scope/a/apple.txt", "scope/ab/apple.txt", "scope/b/apple.txt"};
        QTest::newRow("whole computer")
            << QStringList{kMetadataQueryLocalComputerScope}
            << QStringList{"scope/a/apple.txt", "scope/ab/apple.txt", "scope/b/apple.txt"};
        QTest::newRow("folder outside the index")
            << QStringList{"/nonexistent-folder"} << QStringList{};
    }
    void scopes() {
        QFETCH(QStringList, scopes);
        QFETCH(QStringList, expected);
        // Relative scopes are resolved against the fixture root, while absolute paths and the
        // whole-computer constant pass through unchanged.
        for (QString& scope : scopes)
            if (!scope.startsWith(u'/') && scope != kMetadataQueryLocalComputerScope)
                scope = f.at(scope);
        QStringList hits = f.search(QStringLiteral("apple"), scopes);
        hits.sort();
        QCOMPARE(hits, expected);
    }

    // A scope above the indexed root still reaches the root's entries.
    void scopeAboveTheIndexedFolders() {
        // Three hits: one apple.txt under each of scope/a, scope/ab and scope/b.
        QCOMPARE(f.search(QStringLiteral("apple.txt"), {f.temp.path()}).size(), 3);
    }

    void itemAttributes() {
        MetadataQuery query(f.index.get());
        query.setPredicate({QStringLiteral("attr"), false});
        query.setSearchScopes({f.root()});
        QSignalSpy finished(&query, &MetadataQuery::didFinishGathering);
        QVERIFY(query.start());
        QVERIFY(finished.wait(10000));
        // Two results: the folder "attr" and "attrfile.txt".
        QCOMPARE(query.resultCount(), 2);
        const auto folder = query.results().at(0); // "attr" starts with the text and is shorter
        const auto file = query.results().at(1);
        QCOMPARE(folder->value(MetadataAttribute::fsName).toString(), QStringLiteral("attr"));
        QCOMPARE(folder->value(MetadataAttribute::contentType).toString(),
                 QStringLiteral("public.folder"));
        QVERIFY(folder->value(MetadataAttribute::contentTypeTree)
                    .toStringList()
                    .contains("public.directory"));
        // Folders carry no size value at all, not even zero.
        QVERIFY(!folder->value(MetadataAttribute::fsSize).isValid());
        QCOMPARE(file->value(MetadataAttribute::displayName).toString(),
                 QStringLiteral("attrfile.txt"));
        QCOMPARE(file->value(MetadataAttribute::path).toString(),
                 f.at(QStringLiteral("attr/attrfile.txt")));
        // Five bytes, from the "12345" written in initTestCase.
        QCOMPARE(file->value(MetadataAttribute::fsSize).toLongLong(), 5);
        QCOMPARE(file->value(MetadataAttribute::contentType).toString(),
                 QStringLiteral("public.plain-text"));
        QVERIFY(
            file->value(MetadataAttribute::contentTypeTree).toStringList().contains("public.text"));
    }

    void batchesAndFinish() {
        MetadataQuery query(f.index.get());
        query.setPredicate({QStringLiteral("item"), false});
        query.setSearchScopes({kMetadataQueryLocalComputerScope});
        // 250 results in batches of 250 give exactly one progress notification before the finish.
        query.setBatchSize(250);
        QSignalSpy progress(&query, &MetadataQuery::gatheringProgress);
        QSignalSpy finished(&query, &MetadataQuery::didFinishGathering);
        QVERIFY(query.start());
        QVERIFY(!query.start()); // already gathering
        QVERIFY(finished.wait(10000));
        QCOMPARE(progress.size(), 1);
        QCOMPARE(query.resultCount(), 250);
        QVERIFY(!query.isGathering());

        // Restarting clears the list; smaller batches arrive as several notifications.
        query.setBatchSize(100);
        QVERIFY(query.start());
        QVERIFY(finished.wait(10000));
        // 250 results in batches of 100 arrive as 100, 100 and 50, which is three more
        // notifications on top of the first run's one.
        QCOMPARE(progress.size(), 1 + 3);
        QCOMPARE(query.resultCount(), 250);
    }

    void stopEndsTheQuery() {
        MetadataQuery query(f.index.get());
        query.setPredicate({QStringLiteral("item"), false});
        query.setSearchScopes({kMetadataQueryLocalComputerScope});
        query.setBatchSize(10);
        QSignalSpy progress(&query, &MetadataQuery::gatheringProgress);
        QSignalSpy finished(&query, &MetadataQuery::didFinishGathering);
        // The handler stops the query from inside its first notification, so only the first batch
        // of 10 may ever be seen.
        connect(&query, &MetadataQuery::gatheringProgress, &query, [&] { query.stop(); });
        QVERIFY(query.start());
        QVERIFY(progress.wait(10000));
        QVERIFY(query.isStopped());
        // Long enough for a second batch or a finish to show up if stop had not ended the query.
        QTest::qWait(300); // nothing may arrive after stop
        QCOMPARE(progress.size(), 1);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(query.resultCount(), 10);
    }

    void applicationBundleIsNoFolder() {
        MetadataQuery query(f.index.get());
        query.setPredicate({QStringLiteral("tool.app"), false});
        query.setSearchScopes({f.at(QStringLiteral("bundle"))});
        QSignalSpy finished(&query, &MetadataQuery::didFinishGathering);
        QVERIFY(query.start());
        QVERIFY(finished.wait(10000));
        // Only the bundle itself matches, and the lower-case text still finds "Tool.app"; its
        // Contents folder is not a hit.
        QCOMPARE(query.resultCount(), 1);
        QCOMPARE(query.results().first()->value(MetadataAttribute::contentType).toString(),
                 QStringLiteral("com.apple.application-bundle"));
    }

    // A handler may delete the query while later batches are already on their way.
    void deletedFromItsOwnNotification() {
        auto* query = new MetadataQuery(f.index.get());
        query->setPredicate({QStringLiteral("item"), false});
        query->setSearchScopes({kMetadataQueryLocalComputerScope});
        // A batch size of 1 means many notifications are still due when the first handler deletes
        // the query.
        query->setBatchSize(1);
        QPointer<MetadataQuery> alive(query);
        // The lambda's context object is the query, so deleting it also cuts this connection.
        connect(query, &MetadataQuery::gatheringProgress, query, [query] { delete query; });
        QVERIFY(query->start());
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
        QTest::qWait(200);
        // The index still answers after the query is freed mid-gathering.
        QCOMPARE(f.search(QStringLiteral("item249")).size(), 1);
    }

    // Empty text yields no hits rather than every entry.
    void emptyTextFinishesWithoutHits() { QCOMPARE(f.search(QString()), QStringList{}); }

    void foldFunction_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("folded");
        QTest::newRow("ascii") << "ReadMe.TXT" << QByteArray("readme.txt");
        // The German row expects the sharp s to become two letters and the umlaut to lose its
        // mark.
        QTest::newRow("german") << QString::fromUtf8("Stra\xC3\x9F"
                                                     "e \xC3\x9C")
                                << QByteArray("strasse u");
        QTest::newRow("greek") << QString::fromUtf8("\xCE\x86\xCE\xA3")
                               << QByteArray("\xCE\xB1\xCF\x83");
        QTest::newRow("dotted capital i")
            << QString::fromUtf8("\xC4\xB0stanbul") << QByteArray("istanbul");
    }
    void foldFunction() {
        QFETCH(QString, text);
        QFETCH(QByteArray, folded);
        // Folding a QString and folding the same name as UTF-8 bytes must give identical bytes, so
        // query text and indexed names compare equal.
        QCOMPARE(foldText(text), folded);
        QCOMPARE(foldName(text.toUtf8().toStdString()), folded);
    }
};

QTEST_GUILESS_MAIN(IndexQueryTest)
#include "IndexQueryTest.moc"
