/*
 * Checks how the settings records read from and write to JSON. Each decode gives a result holding
 * an optional value and an error string, and the result tests as false when nothing could be read.
 * Missing or null members read as defaults, while a wrong type, a count outside its range or an
 * unknown enumeration value makes the whole record unreadable. Data rows pair input bytes with
 * whether they read and, where given, the exact error text. The round-trip and stored-form tests
 * fix the written JSON.
 */
#include "core/SettingsRecords.h"

#include <QJsonDocument>
#include <QTest>

// Each slot that has a _data partner runs once for each row added there.
class SettingsRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void emptyObjectsReadAsDefaults();
    void onboarding_data();
    void onboarding();
    void searchSettingsFailures_data();
    void searchSettingsFailures();
    void countsWithinTheirControlsRanges_data();
    void countsWithinTheirControlsRanges();
    void sortOption_data();
    void sortOption();
    void settingsTab_data();
    void settingsTab();
    void notAnObjectFails_data();
    void notAnObjectFails();
    void pathRulesNeedBothKeys_data();
    void pathRulesNeedBothKeys();
    void filtersDerivedFromStoredRules();
    void storedScopesKeptEvenWhenStale();
    void roundTrips();
    void storedFormIsExact();
};

// Each record read from an empty object must equal its default-built value; the filters record is
// compared with defaults() instead.
void SettingsRecordsTest::emptyObjectsReadAsDefaults() {
    QCOMPARE(*AppSettingsData::decode("{}").value, AppSettingsData{});
    QCOMPARE(*SearchSettingsData::decode("{}").value, SearchSettingsData{});
    QCOMPARE(*FileSystemSettingsData::decode("{}").value, FileSystemSettingsData{});
    QCOMPARE(*HomeScreenSettingsData::decode("{}").value, HomeScreenSettingsData{});
    QCOMPARE(*SearchFiltersSettingsData::decode("{}").value, SearchFiltersSettingsData::defaults());
    // Unknown members are ignored; null means "use the default".
    const auto app =
        AppSettingsData::decode(R"({"other":1,"showMenuBarIcon":null,"selectedSettingsTab":5})");
    QVERIFY(app);
    QCOMPARE(app.value->showMenuBarIcon, true);
    QCOMPARE(app.value->selectedSettingsTab, SettingsTab::about);
}

// The old boolean form maps true to step 1 and false to 5. The numbers 4 and 5 read as themselves
// and null reads as 1. A 3 is refused with a named error, and a string is refused with an error
// text this test does not check.
void SettingsRecordsTest::onboarding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("error");
    QTest::newRow("old flag true")
        << QByteArray(R"({"onboarding":true})") << true << 1 << QString();
    QTest::newRow("old flag false")
        << QByteArray(R"({"onboarding":false})") << true << 5 << QString();
    QTest::newRow("done") << QByteArray(R"({"onboarding":5})") << true << 5 << QString();
    QTest::newRow("demo") << QByteArray(R"({"onboarding":4})") << true << 4 << QString();
    QTest::newRow("null") << QByteArray(R"({"onboarding":null})") << true << 1 << QString();
    QTest::newRow("unused 3") << QByteArray(R"({"onboarding":3})") << false << 0
                              << QStringLiteral("Invalid OnboardingStep raw value");
    QTest::newRow("string") << QByteArray(R"({"onboarding":"done"})") << false << 0 << QString();
}

// The step is compared only when the row reads; an empty error column leaves the error text
// unchecked.
void SettingsRecordsTest::onboarding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(int, step);
    QFETCH(QString, error);
    const auto decoded = AppSettingsData::decode(json);
    QCOMPARE(decoded.value.has_value(), readable);
    if (readable)
        QCOMPARE(static_cast<int>(decoded.value->onboarding), step);
    else if (!error.isEmpty())
        QCOMPARE(decoded.error, error);
}

// Only the null-count row and the behaviour-text row read. A count given as a string, a fraction
// or a value far outside the integer range fails the whole record, as do a bool given as 1 and an
// unknown behaviour text.
void SettingsRecordsTest::searchSettingsFailures_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::newRow("count null") << QByteArray(
                                       R"({"searchHistoryCount":null,"searchByContent":true})")
                                << true;
    QTest::newRow("count as string") << QByteArray(R"({"searchHistoryCount":"7"})") << false;
    QTest::newRow("count fractional") << QByteArray(R"({"searchHistoryCount":7.5})") << false;
    // Far outside a 64-bit integer's range: refused before any conversion.
    QTest::newRow("count huge") << QByteArray(R"({"searchHistoryCount":1e300})") << false;
    QTest::newRow("count huge negative") << QByteArray(R"({"searchHistoryCount":-1e300})") << false;
    QTest::newRow("bool as number") << QByteArray(R"({"searchByContent":1})") << false;
    QTest::newRow("unknown behaviour") << QByteArray(R"({"startupBehavior":"Sometimes"})") << false;
    QTest::newRow("behaviour text")
        << QByteArray(R"({"startupBehavior":"Start new search"})") << true;
}

// The null row must fall back to a count of 5 while keeping the given true. The last row shows
// that the stored text Start new search reads as newSearch.
void SettingsRecordsTest::searchSettingsFailures() {
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    const auto decoded = SearchSettingsData::decode(json);
    QCOMPARE(decoded.value.has_value(), readable);
    if (readable && json.contains("null")) {
        QCOMPARE(decoded.value->searchHistoryCount, 5);
        QCOMPARE(decoded.value->searchByContent, true);
    }
    if (readable && json.contains("Start new"))
        QCOMPARE(decoded.value->startupBehavior, StartupBehavior::newSearch);
}

// Settings offers 1-20 recent searches and 1-50 favourites; the home screen builds a
// row for each, so a count outside that was not written by Settings and is refused.
void SettingsRecordsTest::countsWithinTheirControlsRanges_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("readable");
    const QString history = QStringLiteral("searchHistoryCount");
    const QString favorites = QStringLiteral("favoritesCount");
    QTest::newRow("history 1") << history << QByteArray("1") << true;
    QTest::newRow("history 20") << history << QByteArray("20") << true;
    QTest::newRow("history 0") << history << QByteArray("0") << false;
    QTest::newRow("history 21") << history << QByteArray("21") << false;
    // 9e18 is a whole number that still fits a 64-bit integer, so this row is refused by the 1-20
    // range check, not by a conversion failure.
    QTest::newRow("history 9e18") << history << QByteArray("9e18") << false;
    QTest::newRow("favourites 1") << favorites << QByteArray("1") << true;
    QTest::newRow("favourites 50") << favorites << QByteArray("50") << true;
    QTest::newRow("favourites 0") << favorites << QByteArray("0") << false;
    QTest::newRow("favourites 51") << favorites << QByteArray("51") << false;
    QTest::newRow("favourites -3") << favorites << QByteArray("-3") << false;
}

// Builds a one-member object such as {"favoritesCount":51} and decodes it with the record that
// owns the key. A failed decode falls back to -1, so a readable row must give back its own number
// and a refused row must give -1.
void SettingsRecordsTest::countsWithinTheirControlsRanges() {
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, readable);
    const QByteArray json = "{\"" + key.toUtf8() + "\":" + value + "}";
    const qint64 read = key == u"favoritesCount"
                            ? HomeScreenSettingsData::decode(json)
                                  .value.value_or(HomeScreenSettingsData{-1})
                                  .favoritesCount
                            : SearchSettingsData::decode(json)
                                  .value.value_or(SearchSettingsData{.searchHistoryCount = -1})
                                  .searchHistoryCount;
    QCOMPARE(read, readable ? value.toLongLong() : -1);
}

// A sort option is stored as an object with one known key whose value is an object. An extra
// unknown key is ignored, two known keys or none fail with the key-count error, and a plain string
// or a non-object value also fails.
void SettingsRecordsTest::sortOption_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("option"); // -1: fails
    QTest::addColumn<QString>("error");
    const QString keys = QStringLiteral("Invalid number of keys found, expected one.");
    QTest::newRow("name") << QByteArray(R"({"name":{}})") << int(SortOption::name) << QString();
    QTest::newRow("folders first")
        << QByteArray(R"({"foldersFirst":{}})") << int(SortOption::foldersFirst) << QString();
    QTest::newRow("name plus stranger")
        << QByteArray(R"({"name":{},"other":{}})") << int(SortOption::name) << QString();
    QTest::newRow("two cases") << QByteArray(R"({"name":{},"kind":{}})") << -1 << keys;
    QTest::newRow("empty object") << QByteArray("{}") << -1 << keys;
    QTest::newRow("plain string") << QByteArray(R"("name")") << -1 << QString();
    QTest::newRow("case value not object") << QByteArray(R"({"kind":1})") << -1 << QString();
}

// Each row is wrapped as sortContents in the file system settings and as sortResults in the search
// settings, and both must read or fail alike.
void SettingsRecordsTest::sortOption() {
    QFETCH(QByteArray, value);
    QFETCH(int, option);
    QFETCH(QString, error);
    const auto decoded = FileSystemSettingsData::decode(R"({"sortContents":)" + value + "}");
    QCOMPARE(decoded.value.has_value(), option >= 0);
    if (option >= 0)
        QCOMPARE(int(decoded.value->sortContents), option);
    if (!error.isEmpty())
        QCOMPARE(decoded.error, error);
    // The same rules hold for the search settings' sort.
    QCOMPARE(SearchSettingsData::decode(R"({"sortResults":)" + value + "}").value.has_value(),
             option >= 0);
}

// Stored tab numbers 0 to 3, 5 and 6 read, while 4, 7 and -1 are refused, so the readable numbers
// are not one unbroken run.
void SettingsRecordsTest::settingsTab_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("readable");
    for (int tab : {0, 1, 2, 3, 5, 6})
        QTest::addRow("tab %d", tab) << tab << true;
    for (int tab : {4, 7, -1})
        QTest::addRow("no tab %d", tab) << tab << false;
}

void SettingsRecordsTest::settingsTab() {
    QFETCH(int, stored);
    QFETCH(bool, readable);
    const auto decoded = AppSettingsData::decode(
        QStringLiteral(R"({"selectedSettingsTab":%1})").arg(stored).toUtf8());
    QCOMPARE(decoded.value.has_value(), readable);
    if (readable)
        QCOMPARE(int(decoded.value->selectedSettingsTab), stored);
}

// An array, bytes that are not JSON, no bytes at all and a truncated object must fail both records
// rather than read as defaults.
void SettingsRecordsTest::notAnObjectFails_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("array") << QByteArray("[]");
    QTest::newRow("garbage") << QByteArray("\xff\xfe not json");
    QTest::newRow("empty") << QByteArray();
    // The closing brace is missing.
    QTest::newRow("truncated") << QByteArray(R"({"favoritesCount":3)");
}

void SettingsRecordsTest::notAnObjectFails() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!HomeScreenSettingsData::decode(bytes));
    QVERIFY(!SearchFiltersSettingsData::decode(bytes));
}

// Each rule needs a string path and a bool isIncluded; other members are ignored, and a rule that
// is not an object fails.
void SettingsRecordsTest::pathRulesNeedBothKeys_data() {
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<bool>("readable");
    QTest::newRow("complete") << QByteArray(R"({"path":"/a","isIncluded":false,"extra":1})")
                              << true;
    QTest::newRow("no flag") << QByteArray(R"({"path":"/a"})") << false;
    QTest::newRow("no path") << QByteArray(R"({"isIncluded":true})") << false;
    QTest::newRow("flag as text") << QByteArray(R"({"path":"/a","isIncluded":"yes"})") << false;
    QTest::newRow("not an object") << QByteArray(R"("/a")") << false;
}

// The rule is placed in a one-item pathRules array, so a single bad rule makes the whole record
// unreadable.
void SettingsRecordsTest::pathRulesNeedBothKeys() {
    QFETCH(QByteArray, rule);
    QFETCH(bool, readable);
    QCOMPARE(SearchFiltersSettingsData::decode(R"({"pathRules":[)" + rule + "]}").value.has_value(),
             readable);
}

// With no stored scopes or filters, both are derived from the rules: the included paths become the
// scopes, here /z then /a, and the excluded /a/x becomes the only applied filter.
void SettingsRecordsTest::filtersDerivedFromStoredRules() {
    // Stored order is kept (no sorting on read); scopes and filters follow these rules.
    const auto decoded = SearchFiltersSettingsData::decode(
        R"({"pathRules":[{"path":"/z","isIncluded":true},{"path":"/a","isIncluded":true},{"path":"/a/x","isIncluded":false}]})");
    QVERIFY(decoded);
    QCOMPARE(decoded.value->pathRules.first().path, QStringLiteral("/z"));
    QCOMPARE(decoded.value->queryScopes, (QStringList{"/z", "/a"}));
    QCOMPARE(decoded.value->appliedFilters.size(), 1);
    QCOMPARE(decoded.value->appliedFilters.first().path, QStringLiteral("/a/x"));
}

// Stored queryScopes are used as they are, not recomputed: /elsewhere is kept although no rule
// names it, and an explicitly empty filter list stays empty.
void SettingsRecordsTest::storedScopesKeptEvenWhenStale() {
    const auto decoded = SearchFiltersSettingsData::decode(
        R"({"pathRules":[{"path":"/a","isIncluded":true}],"queryScopes":["/elsewhere"],"appliedFilters":[]})");
    QVERIFY(decoded);
    QCOMPARE(decoded.value->queryScopes, QStringList{"/elsewhere"});
    QVERIFY(decoded.value->appliedFilters.isEmpty());
    // A scope that is not a string makes the record unreadable.
    QVERIFY(!SearchFiltersSettingsData::decode(R"({"queryScopes":[1]})"));
}

// Every combination of field values must decode back to an equal record. The count 17 lies within
// 1-20 and 11 within 1-50, so range checks do not interfere, and the path with a space checks that
// paths survive the trip.
void SettingsRecordsTest::roundTrips() {
    for (bool icon : {true, false})
        for (auto step : {OnboardingStep::start, OnboardingStep::preferences, OnboardingStep::demo,
                          OnboardingStep::done})
            for (auto tab :
                 {SettingsTab::general, SettingsTab::search, SettingsTab::searchFilters,
                  SettingsTab::fileSystem, SettingsTab::about, SettingsTab::homeScreen}) {
                const AppSettingsData d{icon, step, tab};
                QCOMPARE(*AppSettingsData::decode(d.encode()).value, d);
            }
    for (auto behavior : allStartupBehaviors())
        for (bool content : {true, false})
            for (auto sort : {SortOption::relevance, SortOption::foldersFirst, SortOption::name,
                              SortOption::kind}) {
                const SearchSettingsData d{behavior, 17, content, sort};
                QCOMPARE(*SearchSettingsData::decode(d.encode()).value, d);
                const FileSystemSettingsData f{sort};
                QCOMPARE(*FileSystemSettingsData::decode(f.encode()).value, f);
            }
    const HomeScreenSettingsData h{11};
    QCOMPARE(*HomeScreenSettingsData::decode(h.encode()).value, h);
    const auto filters = SearchFiltersSettingsData::fromRules({{"/x y", true}, {"/x y/z", false}});
    QCOMPARE(*SearchFiltersSettingsData::decode(filters.encode()).value, filters);
}

void SettingsRecordsTest::storedFormIsExact() {
    // Every field is written, with the exact member names and value forms.
    const QJsonObject app = QJsonDocument::fromJson(AppSettingsData{}.encode()).object();
    // Whole JSON objects are compared, so a missing or extra member fails. The defaults written
    // are showMenuBarIcon true, onboarding 1 and tab 0; the search defaults are the behaviour
    // text, a count of 5, content search off, and relevance as a one-key object.
    QCOMPARE(app, (QJsonObject{
                      {"showMenuBarIcon", true}, {"onboarding", 1}, {"selectedSettingsTab", 0}}));
    const QJsonObject search = QJsonDocument::fromJson(SearchSettingsData{}.encode()).object();
    QCOMPARE(search, (QJsonObject{{"startupBehavior", "Restore previous session"},
                                  {"searchHistoryCount", 5},
                                  {"searchByContent", false},
                                  {"sortResults", QJsonObject{{"relevance", QJsonObject{}}}}}));
    const QJsonObject rules =
        QJsonDocument::fromJson(SearchFiltersSettingsData::fromRules({{"/a", false}}).encode())
            .object();
    QCOMPARE(rules.value("pathRules").toArray().first().toObject(),
             (QJsonObject{{"path", "/a"}, {"isIncluded", false}}));
    // Scopes and filters are written as well, even though fromRules derives them from the rules.
    QVERIFY(rules.contains("queryScopes") && rules.contains("appliedFilters"));
    QVERIFY(!AppSettingsData{}.encode().contains(' ')); // compact
}

QTEST_GUILESS_MAIN(SettingsRecordsTest)
#include "SettingsRecordsTest.moc"
