/*
 * Relays stored writes as `changed` and routes setters to their records. The constructor makes one
 * connection for each of the five record keys. Each connection emits `changed` when `UserDefaults`
 * reports a write to its key. A write by any other holder of that key therefore also emits it
 * here. Most setters go through `update`: it reads the current record, replaces one field and
 * writes the record back, so other fields stored meanwhile survive. `setPathRules` instead
 * replaces the whole filters record with one derived from the sorted rules.
 */
#include "core/AppSettings.h"

AppSettings::AppSettings(QObject* parent) : QObject(parent) {
    // The key is captured by value into each lambda, since the loop's list ends with the loop.
    for (const QString& key :
         {m_appSettings.key(), m_searchSettings.key(), m_searchFiltersSettings.key(),
          m_fileSystemSettings.key(), m_homeScreenSettings.key()})
        connect(&UserDefaults::standard(), &UserDefaults::changed, this,
                [this, key](const QString& changedKey) {
                    if (changedKey == key)
                        emit changed();
                });
}

void AppSettings::setShowMenuBarIcon(bool value) {
    // For example, `setShowMenuBarIcon(false)` emits `objectWillChange`, decodes the app record
    // (or its default), sets the one field and encodes it back.
    update(m_appSettings, [&](AppSettingsData& d) { d.showMenuBarIcon = value; });
}

void AppSettings::setOnboarding(OnboardingStep value) {
    update(m_appSettings, [&](AppSettingsData& d) { d.onboarding = value; });
}

void AppSettings::setSelectedSettingsTab(SettingsTab value) {
    update(m_appSettings, [&](AppSettingsData& d) { d.selectedSettingsTab = value; });
}

void AppSettings::setSearchHistoryCount(qint64 value) {
    update(m_searchSettings, [&](SearchSettingsData& d) { d.searchHistoryCount = value; });
}

void AppSettings::setStartupBehavior(StartupBehavior value) {
    update(m_searchSettings, [&](SearchSettingsData& d) { d.startupBehavior = value; });
}

void AppSettings::setSearchByContent(bool value) {
    update(m_searchSettings, [&](SearchSettingsData& d) { d.searchByContent = value; });
}

void AppSettings::setSortResults(SortOption value) {
    update(m_searchSettings, [&](SearchSettingsData& d) { d.sortResults = value; });
}

void AppSettings::setPathRules(const PathRules& rules) {
    // No read comes first: the rules alone determine the whole filters record.
    emit objectWillChange();
    m_searchFiltersSettings.setWrappedValue(
        SearchFiltersSettingsData::fromRules(sortPathRules(rules)));
}

void AppSettings::setSortContents(SortOption value) {
    update(m_fileSystemSettings, [&](FileSystemSettingsData& d) { d.sortContents = value; });
}

void AppSettings::setFavoritesCount(qint64 value) {
    update(m_homeScreenSettings, [&](HomeScreenSettingsData& d) { d.favoritesCount = value; });
}
