// Recent searches: seeding an empty history, fetching newest first, recording.
#include "StreamCapture.h"
#include "core/FileSearchService.h"
#include "core/PersistenceController.h"
#include "core/RecentSearchViewModel.h"
#include "core/TypedPathLookup.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A search without text gives an empty string.
QStringList texts(const FileSearchList& searches) {
    QStringList out;
    for (const FileSearchPtr& s : searches)
        out << s->searchText().value_or(QString());
    return out;
}

// Inserts without saving; callers save when they need to.
void store(ManagedObjectContext& context, const QString& text, const QDateTime& date) {
    FileSearchPtr s = context.insert<FileSearch>(FileSearch::entityName);
    s->setSearchText(text);
    s->setSearchDate(date);
}

// Keeps the order fetchRequest returns; the expectations below list the newest first.
QStringList stored(ManagedObjectContext& context) {
    return texts(context.fetchAs<FileSearch>(FileSearch::fetchRequest()).value);
}

} // namespace

class RecentSearchTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // init recreates this with a new numbered file, so no test sees another test's history.
    std::unique_ptr<PersistenceController> m_store;
    int m_number = 0;
    ManagedObjectContext& context() { return m_store->viewContext(); }

    // A service that does not touch the index; recording needs only the store.
    FileSearchService& service() {
        // Static, so one service with no index serves every test.
        static TypedPathLookup typedPaths;
        static FileSearchService s(nullptr, typedPaths);
        return s;
    }

private slots:
    void init() {
        m_store = std::make_unique<PersistenceController>(
            m_dir.filePath(QStringLiteral("store%1.sqlite").arg(++m_number)));
    }

    void emptyHistoryIsSeededOnce() {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        // Seeding an empty history adds two saved searches dated about a minute before now. A date
        // of before minus 60 s gives an age of 60, checked within 59 to 61.
        RecentSearchViewModel first(context());
        QCOMPARE(first.fileSearches().size(), 2);
        QStringList seeded = texts(first.fileSearches());
        // Sorted because the seeded order is not checked.
        seeded.sort();
        QCOMPARE(seeded, (QStringList{"~/Desktop", "~/Downloads"}));
        for (const FileSearchPtr& s : first.fileSearches()) {
            const qint64 age = s->searchDate()->secsTo(before);
            QVERIFY2(age >= 59 && age <= 61, qPrintable(QString::number(age)));
            QVERIFY(!s->isTemporary()); // saved
        }
        // A later model finds them and stores nothing more, and fetches nothing yet.
        RecentSearchViewModel second(context());
        // The second model finds history and seeds nothing. Its list stays empty because nothing
        // has been fetched yet.
        QVERIFY(second.fileSearches().isEmpty());
        QCOMPARE(context().count(FileSearch::entityName).value, 2);
    }

    void existingHistoryIsNotSeeded() {
        // Any saved history prevents seeding.
        store(context(), QStringLiteral("mine"), QDateTime::currentDateTimeUtc());
        QVERIFY(!context().save());
        RecentSearchViewModel model(context());
        QVERIFY(model.fileSearches().isEmpty());
        QCOMPARE(stored(context()), QStringList{"mine"});
    }

    void fetchGivesTheNewestFirst_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("limit 3") << 3 << QStringList{"s5", "s4", "s3"};
        QTest::newRow("no limit") << 0 << QStringList{"s5", "s4", "s3", "s2", "s1"};
    }
    void fetchGivesTheNewestFirst() {
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Stored out of order with dates now+i, so s5 is newest. A limit of 3 returns s5, s4, s3,
        // and 0 returns all.
        for (int i : {3, 1, 5, 2, 4})
            store(context(), QStringLiteral("s%1").arg(i), now.addSecs(i));
        QVERIFY(!context().save());
        RecentSearchViewModel model(context());
        model.fetchRecentSearches(limit);
        QCOMPARE(texts(model.fileSearches()), expected);
    }

    // Recording the newest text changes nothing. An older text is added again as a new entry, so
    // old1 appears twice. A limit below one keeps only the new entry.
    void recordingKeepsTheNewestUpToTheLimit_data() {
        QTest::addColumn<int>("storedBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same as newest: nothing changes")
            << 5 << "old5" << 5 << QStringList{"old5", "old4", "old3", "old2", "old1"};
        QTest::newRow("full history drops the oldest")
            << 5 << "new" << 5 << QStringList{"new", "old5", "old4", "old3", "old2"};
        QTest::newRow("over-full history is cut to the limit")
            << 5 << "new" << 2 << QStringList{"new", "old5"};
        QTest::newRow("room left") << 2 << "new" << 5 << QStringList{"new", "old2", "old1"};
        QTest::newRow("empty history") << 0 << "new" << 5 << QStringList{"new"};
        QTest::newRow("older text again is new")
            << 3 << "old1" << 5 << QStringList{"old1", "old3", "old2", "old1"};
        QTest::newRow("limit below one keeps only the new")
            << 3 << "new" << 0 << QStringList{"new"};
    }
    void recordingKeepsTheNewestUpToTheLimit() {
        QFETCH(int, storedBefore);
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        // An hour ago plus i seconds makes old5 the newest stored entry.
        const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-3600);
        for (int i = 1; i <= storedBefore; ++i)
            store(context(), QStringLiteral("old%1").arg(i), past.addSecs(i));
        QVERIFY(!context().save());
        service().recordSearch(text, context(), limit);
        // recordSearch saves its own changes, leaving nothing pending.
        QVERIFY(!context().hasChanges());
        QCOMPARE(stored(context()), expected);
    }

    void recordingTwiceStoresOnce() {
        service().recordSearch(QStringLiteral("report"), context(), 5);
        // Repeating the newest text does not store it again.
        service().recordSearch(QStringLiteral("report"), context(), 5);
        QCOMPARE(stored(context()), QStringList{"report"});
    }
};

QTEST_GUILESS_MAIN(RecentSearchTest)
#include "RecentSearchTest.moc"
