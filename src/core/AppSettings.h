/*
 * Declares the settings facade over five JSON records, each under its own `UserDefaults` key
 * through `CodableAppStorage`. Nothing is cached. A getter such as `showMenuBarIcon` decodes its
 * whole record on every call and falls back to the record's default when nothing usable is stored.
 * Field setters emit `objectWillChange` before the write, so listeners can still read the old
 * value. `changed` is not emitted by the setters themselves; it comes from the `UserDefaults`
 * connections made in the constructor.
 */
#pragma once

#include "core/CodableAppStorage.h"

#include <QObject>

// The settings object the settings screens and onboarding write through. Each setter
// announces the change (`objectWillChange`), then reads the record, replaces one field
// and stores the record at once; `changed` follows every stored write.
class AppSettings : public QObject {
    Q_OBJECT
public:
    explicit AppSettings(QObject* parent = nullptr);

    AppSettingsData appSettings() const { return m_appSettings.wrappedValue(); }
    SearchSettingsData searchSettings() const { return m_searchSettings.wrappedValue(); }
    // This writes a whole record directly, without `objectWillChange`; `changed` still follows
    // through the key's connection.
    void setSearchSettings(const SearchSettingsData& v) { m_searchSettings.setWrappedValue(v); }
    SearchFiltersSettingsData searchFiltersSettings() const {
        return m_searchFiltersSettings.wrappedValue();
    }
    FileSystemSettingsData fileSystemSettings() const {
        return m_fileSystemSettings.wrappedValue();
    }
    HomeScreenSettingsData homeScreenSettings() const {
        return m_homeScreenSettings.wrappedValue();
    }

    // Each field getter decodes its entire record, so reading several fields decodes it several
    // times.
    bool showMenuBarIcon() const { return appSettings().showMenuBarIcon; }
    void setShowMenuBarIcon(bool value);
    OnboardingStep onboarding() const { return appSettings().onboarding; }
    void setOnboarding(OnboardingStep value);
    SettingsTab selectedSettingsTab() const { return appSettings().selectedSettingsTab; }
    void setSelectedSettingsTab(SettingsTab value);
    qint64 searchHistoryCount() const { return searchSettings().searchHistoryCount; }
    void setSearchHistoryCount(qint64 value);
    StartupBehavior startupBehavior() const { return searchSettings().startupBehavior; }
    void setStartupBehavior(StartupBehavior value);
    bool searchByContent() const { return searchSettings().searchByContent; }
    void setSearchByContent(bool value);
    SortOption sortResults() const { return searchSettings().sortResults; }
    void setSortResults(SortOption value);
    PathRules pathRules() const { return searchFiltersSettings().pathRules; }
    // Stores the rules sorted by path, with the scopes and filters derived from them.
    void setPathRules(const PathRules& rules);
    SortOption sortContents() const { return fileSystemSettings().sortContents; }
    void setSortContents(SortOption value);
    qint64 favoritesCount() const { return homeScreenSettings().favoritesCount; }
    void setFavoritesCount(qint64 value);

signals:
    void objectWillChange();
    void changed();

private:
    template <typename T, typename Change>
    void update(const CodableAppStorage<T>& storage, Change change) {
        emit objectWillChange();
        // When the edited record encodes to empty bytes, nothing is stored, so `objectWillChange`
        // is emitted with no `changed` after it.
        storage.modify(change);
    }

    // Each storage uses its record type's default key and default value.
    CodableAppStorage<AppSettingsData> m_appSettings;
    CodableAppStorage<SearchSettingsData> m_searchSettings;
    CodableAppStorage<SearchFiltersSettingsData> m_searchFiltersSettings;
    CodableAppStorage<FileSystemSettingsData> m_fileSystemSettings;
    CodableAppStorage<HomeScreenSettingsData> m_homeScreenSettings;
};
