// The name order: the locale's collation with numbers by value, accents weighed only
// after the base letters, case not at all.
#include "platform/NaturalOrder.h"

#include <QCollator>
#include <QTest>

class NaturalOrderTest : public QObject {
    Q_OBJECT
private slots:
    // Each row names a pair that must sort strictly in the given order under that locale.
    void pairs_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("digits by value") << "en_US"
                                         << "file9"
                                         << "file10";
        QTest::newRow("digits by value before case") << "en_US"
                                                     << "A9"
                                                     << "a10";
        QTest::newRow("case after the letters") << "en_US"
                                                << "Report"
                                                << "reports";
        QTest::newRow("accent after the letters") << "en_US"
                                                  << "résumé"
                                                  << "resume2";
        QTest::newRow("accent breaks a tie") << "en_US"
                                             << "resume"
                                             << "résumé";
        QTest::newRow("German umlaut with its letter") << "de_DE"
                                                       << "Äpfel"
                                                       << "Apfelbaum";
        QTest::newRow("German o-umlaut before p") << "de_DE"
                                                  << "Öl"
                                                  << "Pfad";
        QTest::newRow("Swedish a-ring after z") << "sv_SE"
                                                << "zebra"
                                                << "ånga";
        QTest::newRow("Swedish a-ring before a-umlaut") << "sv_SE"
                                                        << "ånga"
                                                        << "äpple";
        QTest::newRow("Swedish o-umlaut last") << "sv_SE"
                                               << "äpple"
                                               << "öl";
        QTest::newRow("no language: root order") << "C"
                                                 << "file9"
                                                 << "File10";
    }
    void pairs() {
        QFETCH(QString, locale);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Each pair is checked both ways and against itself, so compare must be antisymmetric and
        // give 0 for equal strings.
        const NaturalOrder order{QLocale(locale)};
        QVERIFY2(order.compare(before, after) < 0, qPrintable(before + " < " + after));
        QVERIFY(order.compare(after, before) > 0);
        QVERIFY(order.compare(before, before) == 0);
    }

    void caseAloneMakesNoDifference() {
        const NaturalOrder order{QLocale(QStringLiteral("en_US"))};
        QCOMPARE(order.compare(QStringLiteral("Report 9"), QStringLiteral("report 9")), 0);
        // Equal names keep the order they were given.
        const QStringList names{"report", "Report", "REPORT", "alpha"};
        QStringList sorted;
        // sortedPositions returns indices into the given list; the three spellings of report
        // compare equal, so they follow alpha in input order.
        for (qsizetype i : order.sortedPositions(names))
            sorted << names.at(i);
        QCOMPARE(sorted, (QStringList{"alpha", "report", "Report", "REPORT"}));
    }

    void sortMatchesTheCollator_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("German") << "de_DE";
        QTest::newRow("Swedish") << "sv_SE";
        QTest::newRow("English") << "en_US";
    }
    void sortMatchesTheCollator() {
        QFETCH(QString, locale);
        // The list mixes a composed é with e plus a combining acute, equal numbers written with
        // and without a leading zero, and case variants, inputs that may compare equal, so the
        // order of ties is checked too.
        const QStringList names{"file10",  "file9", "File2", "file2",   "Äpfel",    "Apfel",
                                "Zebra",   "ånga",  "Ost",   "Öl",      "résumé",   "resume",
                                "Resume",  "a10",   "A9",    "x 1.txt", "x 01.txt", "é",
                                "e\u0301", "ä",     "åsa",   "öga",     "oga",      "Z"};
        const NaturalOrder order{QLocale(locale)};
        QStringList ours;
        for (qsizetype i : order.sortedPositions(names))
            ours << names.at(i);

        QCollator collator{QLocale(locale)};
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QStringList theirs = names;
        // std::stable_sort keeps ties in input order, the order sortedPositions is held to.
        std::stable_sort(theirs.begin(), theirs.end(), [&](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
        QCOMPARE(ours, theirs);
        // The same order one comparison at a time, as short lists are sorted.
        QStringList pairwise = names;
        std::stable_sort(pairwise.begin(), pairwise.end(),
                         [&](const QString& a, const QString& b) { return order.less(a, b); });
        QCOMPARE(pairwise, theirs);
    }
};

QTEST_GUILESS_MAIN(NaturalOrderTest)
#include "NaturalOrderTest.moc"
