// Text content: indexed after the names, folded like names, limited in size.
#include "IndexFixture.h"

class IndexContentTest : public QObject {
    Q_OBJECT
    IndexFixture f;

    QStringList contentSearch(const QString& text) {
        QStringList hits = f.search(text, {}, true);
        hits.sort();
        return hits;
    }

private slots:
    void initTestCase() {
        f.make(QStringLiteral("recipe.txt"), QString::fromUtf8("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                                                               "e, 50% sugar")
                                                 .toUtf8());
        f.make(QStringLiteral("latin1.txt"), QByteArray("caf\xE9 au lait")); // Latin-1 bytes
        f.make(QStringLiteral("code.cpp"), "int creme_brulee_count = 0;");
        f.make(QStringLiteral("picture.png"), QByteArray("\x89PNG\r\n\x1a\n creme brulee", 22));
        QByteArray big(1024 * 1024, 'a');
        big.append(" creme brulee");
        f.make(QStringLiteral("big.txt"), big);
        f.make(QStringLiteral("creme brulee notes.txt"), "creme brulee again");
        f.open({}, true);
    }

    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // A file found by name is listed once; the binary file and the file over the
        // size limit are not searched.
        QTest::newRow("folded text")
            << "BRULEE" << QStringList{"code.cpp", "creme brulee notes.txt", "recipe.txt"};
        QTest::newRow("accented query")
            << QString::fromUtf8("br\xC3\xBBl\xC3\xA9"
                                 "e")
            << QStringList{"code.cpp", "creme brulee notes.txt", "recipe.txt"};
        QTest::newRow("latin-1 file") << "cafe au" << QStringList{"latin1.txt"};
        QTest::newRow("special characters") << "50% s" << QStringList{"recipe.txt"};
        QTest::newRow("two characters") << QString::fromUtf8("\xC3\xA9"
                                                             "_")
                                        << QStringList{"code.cpp"};
        QTest::newRow("no hit") << "zzqq" << QStringList{};
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(contentSearch(text), expected);
    }

    void onlyNamesWithoutContentMatching() {
        QCOMPARE(f.search(QStringLiteral("creme brulee")), QStringList{"creme brulee notes.txt"});
    }

    void changedTextIsReindexed() {
        QSignalSpy indexed(f.index.get(), &FileIndex::contentIndexingFinished);
        f.make(QStringLiteral("latin1.txt"), "now about tea");
        QVERIFY(indexed.wait(10000));
        QCOMPARE(contentSearch(QStringLiteral("cafe au")), QStringList{});
        QCOMPARE(contentSearch(QStringLiteral("about tea")), QStringList{"latin1.txt"});
    }
};

QTEST_GUILESS_MAIN(IndexContentTest)
#include "IndexContentTest.moc"
