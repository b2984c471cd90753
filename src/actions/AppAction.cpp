/*
 * Maps the home-screen categories to their names and headers, lists them in screen order, and
 * gives rows and the shared selection an identity based on id alone. Storing a rebuilt row with
 * the same id replaces the kept copy silently; a different id, or a switch between some row and
 * none, emits changed.
 */
#include "actions/AppAction.h"

#include <QHash>

QString rawValue(AppActionCategory category) {
    switch (category) {
    case AppActionCategory::appUpdate:
        return QStringLiteral("Updates");
    case AppActionCategory::favorites:
        return QStringLiteral("Favorites");
    case AppActionCategory::recentSearches:
        return QStringLiteral("Recent Searches");
    case AppActionCategory::finder:
        return QStringLiteral("Finder");
    }
    // Reached only for a value outside the four enumerators, which gets an empty name.
    return {};
}

QString sectionTitle(AppActionCategory category) {
    if (category == AppActionCategory::finder)
        return QStringLiteral("File Manager");
    return rawValue(category);
}

std::optional<AppActionCategory> appActionCategory(const QString& text) {
    for (AppActionCategory category : allAppActionCategories())
        if (rawValue(category) == text)
            return category;
    return std::nullopt;
}

const QList<AppActionCategory>& allAppActionCategories() {
    // Built once on first use; both the name lookup and the section order follow this list.
    static const QList<AppActionCategory> all{
        AppActionCategory::appUpdate, AppActionCategory::favorites,
        AppActionCategory::recentSearches, AppActionCategory::finder};
    return all;
}

FilePtr AppAction::file() const {
    if (const FilePtr* file = std::get_if<FilePtr>(&data))
        return *file;
    return nullptr;
}

size_t qHash(const AppAction& action, size_t seed) {
    return qHash(action.id, seed);
}

void AppActionSelection::setValue(const std::optional<AppAction>& value) {
    // Two empty values count as the same, one empty and one set differ, and two rows compare by id
    // only.
    const bool same = value.has_value() == m_value.has_value() && (!value || *value == *m_value);
    // The rebuilt row replaces the kept copy, so its data and action stay current.
    m_value = value;
    if (!same)
        emit changed();
}
