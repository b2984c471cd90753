/*
 * Checks AppSettings against UserDefaults: defaults are read without being written, each setter
 * rewrites only the record that holds its field and keeps that record's other fields, an
 * unreadable record falls back to defaults, path rules are sorted and their scopes derived, and
 * other storage holders see each write. init removes all five records first, so every test starts
 * as a fresh user.
 */
#include "core/AppSettings.h"
#include "core/PathHelpers.h"

#include <QSignalSpy>
#include <QTest>

class AppSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void freshUserReadsDefaultsAndWritesNothing();
    void setterStoresOnlyItsRecord();
    void setterKeepsOtherFields();
    void setterOnUnreadableRecordStartsFromDefaults();
    void pathRulesAreSortedAndDerived();
    void rulesStoredWithEarlierDefaultsStay();
    void announcesBeforeStoringEvenWhenUnchanged();
    void otherHoldersSeeTheWrite();
};

// Removes each of the five records so that no value stored by an earlier test is read back.
void AppSettingsTest::init() {
    for (const QString& key :
         {AppSettingsData::key, SearchSettingsData::key, SearchFiltersSettingsData::key,
          FileSystemSettingsData::key, HomeScreenSettingsData::key})
        UserDefaults::standard().remove(key);
}

void AppSettingsTest::freshUserReadsDefaultsAndWritesNothing() {
    AppSettings settings;
    QCOMPARE(settings.showMenuBarIcon(), true);
    QCOMPARE(settings.onboarding(), OnboardingStep::start);
    QCOMPARE(settings.selectedSettingsTab(), SettingsTab::general);
    QCOMPARE(settings.searchHistoryCount(), 5);
    QCOMPARE(settings.startupBehavior(), StartupBehavior::restorePreviousSession);
    QCOMPARE(settings.searchByContent(), false);
    QCOMPARE(settings.sortResults(), SortOption::relevance);
    QCOMPARE(settings.pathRules(), (PathRules{{homeDirectoryPath(), true}}));
    QCOMPARE(settings.sortContents(), SortOption::name);
    QCOMPARE(settings.favoritesCount(), 3);
    // Reading the defaults stores nothing; the records appear only when a setter writes.
    QVERIFY(!UserDefaults::standard().contains(AppSettingsData::key));
    QVERIFY(!UserDefaults::standard().contains(SearchFiltersSettingsData::key));
}

void AppSettingsTest::setterStoresOnlyItsRecord() {
    AppSettings settings;
    // The favourites count lives in the home screen record, so only that key is written.
    settings.setFavoritesCount(7);
    QCOMPARE(settings.favoritesCount(), 7);
    QVERIFY(UserDefaults::standard().contains(HomeScreenSettingsData::key));
    for (const QString& key : {AppSettingsData::key, SearchSettingsData::key,
                               SearchFiltersSettingsData::key, FileSystemSettingsData::key})
        QVERIFY2(!UserDefaults::standard().contains(key), qPrintable(key));
}

void AppSettingsTest::setterKeepsOtherFields() {
    AppSettings settings;
    // The history count written here as 5 is changed to 12 by the next setter, and the three other
    // fields stay as set.
    settings.setSearchSettings({StartupBehavior::newSearch, 5, true, SortOption::kind});
    settings.setSearchHistoryCount(12);
    const SearchSettingsData stored = settings.searchSettings();
    QCOMPARE(stored, (SearchSettingsData{StartupBehavior::newSearch, 12, true, SortOption::kind}));
}

void AppSettingsTest::setterOnUnreadableRecordStartsFromDefaults() {
    // The count is stored as a string, and the whole record then reads as defaults: the startup
    // behaviour it names is ignored too.
    UserDefaults::standard().setData(
        SearchSettingsData::key,
        R"({"startupBehavior":"Start new search","searchHistoryCount":"9"})");
    AppSettings settings;
    QCOMPARE(settings.startupBehavior(), StartupBehavior::restorePreviousSession);
    // A setter on such a record starts from defaults, so the result is restorePreviousSession, 5,
    // relevance with only searchByContent set.
    settings.setSearchByContent(true);
    QCOMPARE(settings.searchSettings(), (SearchSettingsData{StartupBehavior::restorePreviousSession,
                                                            5, true, SortOption::relevance}));
}

void AppSettingsTest::pathRulesAreSortedAndDerived() {
    AppSettings settings;
    const QString home = homeDirectoryPath();
    // Sorted, home comes first, then "folder 9" before "Folder 10", since 9 is less than 10 and
    // case does not decide; the two equal "Folder 10" paths keep their given order.
    settings.setPathRules(
        {{home + "/Folder 10", true},
         {home + "/folder 9", false},
         {home, true},
         {home + "/Folder 10", false}}); // equal path: keeps its place after the first
    const SearchFiltersSettingsData stored = settings.searchFiltersSettings();
    QCOMPARE(stored.pathRules.size(), 4);
    QCOMPARE(stored.pathRules[0].path, home);
    QCOMPARE(stored.pathRules[1].path, home + "/folder 9");
    QCOMPARE(stored.pathRules[2].path, home + "/Folder 10");
    QCOMPARE(stored.pathRules[2].isIncluded, true);
    QCOMPARE(stored.pathRules[3].isIncluded, false);
    // The stored scopes and filters must equal those that computeSearchScopes derives from the
    // sorted rules.
    const SearchScopes expected = computeSearchScopes(stored.pathRules);
    QCOMPARE(stored.queryScopes, expected.queryScopes);
    QCOMPARE(stored.appliedFilters, expected.appliedFilters);
}

// The rules that earlier versions wrote as their defaults are the user's now.
void AppSettingsTest::rulesStoredWithEarlierDefaultsStay() {
    const QString home = homeDirectoryPath();
    const PathRules earlier{{QStringLiteral("/Applications"), true},
                            {home, true},
                            {home + "/Library", false},
                            {home + "/Library/CloudStorage", true},
                            {home + "/Library/Mobile Documents", true}};
    // The record is written from rules the user did not enter in this test, and it must be read
    // back byte for byte.
    const QByteArray stored = SearchFiltersSettingsData::fromRules(earlier).encode();
    UserDefaults::standard().setData(SearchFiltersSettingsData::key, stored);
    AppSettings settings;
    QCOMPARE(settings.searchFiltersSettings().encode(), stored); // flags and scopes as written
    QCOMPARE(settings.searchFiltersSettings().queryScopes, (QStringList{"/Applications", home}));
    settings.setSearchByContent(true);
    // Writing the search record leaves this record's bytes as they were.
    QCOMPARE(UserDefaults::standard().data(SearchFiltersSettingsData::key).value_or(""), stored);
}

void AppSettingsTest::announcesBeforeStoringEvenWhenUnchanged() {
    AppSettings settings;
    settings.setOnboarding(OnboardingStep::done);
    QList<OnboardingStep> seenDuringAnnouncement;
    // objectWillChange fires before the value is stored, so the handler sees the old value; it
    // fires even when the new value is the same.
    connect(&settings, &AppSettings::objectWillChange, this,
            [&] { seenDuringAnnouncement << settings.onboarding(); });
    QSignalSpy changed(&settings, &AppSettings::changed);
    settings.setOnboarding(OnboardingStep::done);
    settings.setOnboarding(OnboardingStep::demo);
    QCOMPARE(seenDuringAnnouncement,
             (QList<OnboardingStep>{OnboardingStep::done, OnboardingStep::done}));
    // changed fires for both setter calls, including the one that stored an unchanged value.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(settings.onboarding(), OnboardingStep::demo);
}

void AppSettingsTest::otherHoldersSeeTheWrite() {
    AppSettings settings;
    // Separate holders of two records, to show that a write through AppSettings reaches other
    // readers of the same keys.
    CodableAppStorage<SearchSettingsData> serviceCopy;
    CodableAppStorage<FileSystemSettingsData> modelCopy;
    QObject context;
    int notified = 0;
    modelCopy.observe(&context, [&] { ++notified; });
    settings.setSortContents(SortOption::kind);
    settings.setSearchByContent(true);
    QCOMPARE(modelCopy.wrappedValue().sortContents, SortOption::kind);
    QVERIFY(serviceCopy.wrappedValue().searchByContent);
    // Only setSortContents touches the file system record, so its observer is notified once;
    // setSearchByContent writes the other record.
    QCOMPARE(notified, 1);
}

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
