#pragma once

#include "core/JsonCoding.h"
#include "core/PathRule.h"
#include "core/SettingsTypes.h"

#include <QByteArray>

// The five settings records. Each is stored as the compact JSON of one object under
// its key; `decode` reads a stored text by the tolerant rules (absent or null members
// take their defaults, anything unreadable fails the whole record).

struct AppSettingsData {
    static inline const QString key = QStringLiteral("appSettings");
    bool showMenuBarIcon = true;
    OnboardingStep onboarding = OnboardingStep::start;
    SettingsTab selectedSettingsTab = SettingsTab::general;

    QByteArray encode() const;
    static Decoded<AppSettingsData> decode(const QByteArray& bytes);
    bool operator==(const AppSettingsData&) const = default;
};

struct SearchSettingsData {
    static inline const QString key = QStringLiteral("searchSettings");
    StartupBehavior startupBehavior = StartupBehavior::restorePreviousSession;
    qint64 searchHistoryCount = 5;
    // The range Settings offers; a stored count outside it is unreadable.
    static constexpr qint64 kHistoryMinimum = 1;
    static constexpr qint64 kHistoryMaximum = 20;
    bool searchByContent = false;
    SortOption sortResults = SortOption::relevance;

    QByteArray encode() const;
    static Decoded<SearchSettingsData> decode(const QByteArray& bytes);
    bool operator==(const SearchSettingsData&) const = default;
};

struct SearchFiltersSettingsData {
    static inline const QString key = QStringLiteral("searchFiltersSettings");
    PathRules pathRules;
    QStringList queryScopes;
    PathRules appliedFilters;

    // The default rules with the scopes and filters derived from them.
    static SearchFiltersSettingsData defaults();
    // These rules, unsorted, with the scopes and filters derived from them.
    static SearchFiltersSettingsData fromRules(const PathRules& rules);

    QByteArray encode() const;
    static Decoded<SearchFiltersSettingsData> decode(const QByteArray& bytes);
    // Rules compare by path only; a stored record compares inclusion too.
    bool operator==(const SearchFiltersSettingsData& other) const;
};

struct FileSystemSettingsData {
    static inline const QString key = QStringLiteral("fileSystemSettings");
    SortOption sortContents = SortOption::name;

    QByteArray encode() const;
    static Decoded<FileSystemSettingsData> decode(const QByteArray& bytes);
    bool operator==(const FileSystemSettingsData&) const = default;
};

struct HomeScreenSettingsData {
    static inline const QString key = QStringLiteral("homeScreenSettings");
    qint64 favoritesCount = 3;
    // The range Settings offers; a stored count outside it is unreadable.
    static constexpr qint64 kFavoritesMinimum = 1;
    static constexpr qint64 kFavoritesMaximum = 50;

    QByteArray encode() const;
    static Decoded<HomeScreenSettingsData> decode(const QByteArray& bytes);
    bool operator==(const HomeScreenSettingsData&) const = default;
};

// The default record of each type; the search filters' is derived from the default rules.
template <typename T> T defaultRecord() {
    return T{};
}
template <> inline SearchFiltersSettingsData defaultRecord<SearchFiltersSettingsData>() {
    return SearchFiltersSettingsData::defaults();
}
