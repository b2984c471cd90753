/*
 * Checks PropertyList::parse on XML property lists. Nested arrays and dicts read as QVariantList
 * and QVariantMap with typed leaves. Malformed or unknown input gives no value and a non-empty
 * error. The acknowledgements file named by BQ_ACKNOWLEDGEMENTS must list exactly the expected
 * components, each with its licence text.
 */
#include "platform/updates/PropertyList.h"

#include <QFile>
#include <QTest>

class PropertyListTest : public QObject {
    Q_OBJECT
private slots:
    void readsNestedValues() {
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<array>
  <dict>
    <key>title</key><string>A &amp; B</string>
    <key>count</key><integer>-3</integer>
    <key>ratio</key><real>0.5</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>list</key><array><string>x</string><array/></array>
  </dict>
  <string></string>
</array>
</plist>)";
        QString error;
        const auto value = PropertyList::parse(xml, &error);
        // On failure the error text becomes the test's message.
        QVERIFY2(value, qPrintable(error));
        const QVariantList root = value->toList();
        QCOMPARE(root.size(), 2);
        const QVariantMap entry = root[0].toMap();
        // The &amp; entity is decoded.
        QCOMPARE(entry.value("title").toString(), QStringLiteral("A & B"));
        QCOMPARE(entry.value("count").toLongLong(), -3);
        QCOMPARE(entry.value("ratio").toDouble(), 0.5);
        QCOMPARE(entry.value("on").toBool(), true);
        QCOMPARE(entry.value("off").toBool(), false);
        // The empty inner array counts as one of the two items.
        QCOMPARE(entry.value("list").toList().size(), 2);
        // An empty string element is accepted and reads as an empty string.
        QCOMPARE(root[1].toString(), QString());
    }

    void rejectsWhatItCannotRead_data() {
        QTest::addColumn<QByteArray>("xml");
        // The root element must be plist.
        QTest::newRow("not a plist") << QByteArray("<array/>");
        QTest::newRow("broken xml") << QByteArray("<plist><array><string>x</array></plist>");
        QTest::newRow("unknown element") << QByteArray("<plist><date>2020</date></plist>");
        // Dict children alternate key, value; a lone key or a lone value is rejected.
        QTest::newRow("key without value")
            << QByteArray("<plist><dict><key>a</key></dict></plist>");
        QTest::newRow("value without key")
            << QByteArray("<plist><dict><string>a</string></dict></plist>");
        QTest::newRow("bad integer") << QByteArray("<plist><integer>x</integer></plist>");
    }
    void rejectsWhatItCannotRead() {
        QFETCH(QByteArray, xml);
        QString error;
        QVERIFY(!PropertyList::parse(xml, &error));
        QVERIFY(!error.isEmpty());
    }

    // The shipped acknowledgements: every component the program links or ships, each
    // with its licence text.
    void acknowledgementsNameEveryComponent() {
        QFile file(QStringLiteral(BQ_ACKNOWLEDGEMENTS));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The error argument is left out here.
        const auto value = PropertyList::parse(file.readAll());
        QVERIFY(value);
        QMap<QString, QString> licences;
        // Keyed by title, so a repeated title would keep only one entry.
        for (const QVariant& item : value->toList())
            licences.insert(item.toMap().value("title").toString(),
                            item.toMap().value("license").toString());
        // QMap keys come out sorted, so any missing, extra or misnamed component fails this
        // comparison.
        QCOMPARE(licences.keys(),
                 (QStringList{"Bootstrap Icons", "ICU", "QCoro", "Qt", "SQLite", "XCB"}));
        QVERIFY(licences["Qt"].contains("GNU LESSER GENERAL PUBLIC LICENSE"));
        QVERIFY(licences["Qt"].contains("Version 3"));
        QVERIFY(licences["QCoro"].contains("Permission is hereby granted"));
        QVERIFY(licences["SQLite"].contains("public domain"));
        QVERIFY(licences["ICU"].contains("Unicode"));
        QVERIFY(licences["Bootstrap Icons"].contains("The Bootstrap Authors"));
        QVERIFY(licences["XCB"].contains("Bart Massey"));
    }
};

QTEST_GUILESS_MAIN(PropertyListTest)
#include "PropertyListTest.moc"
