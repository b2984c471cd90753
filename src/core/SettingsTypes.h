#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// How a list is ordered. Stored as an object whose one member is the case name.
enum class SortOption { relevance, foldersFirst, name, kind };

// What the panel does with its search when it is left.
enum class StartupBehavior { newSearch, restorePreviousSession };

// The first-run progress, stored as its number.
enum class OnboardingStep { start = 1, preferences = 2, demo = 4, done = 5 };

// The settings window's tab, stored as its number.
enum class SettingsTab {
    general = 0,
    search = 1,
    searchFilters = 2,
    fileSystem = 3,
    about = 5,
    homeScreen = 6
};

inline const QString kInvalidSortOptionKeys =
    QStringLiteral("Invalid number of keys found, expected one.");
inline const QString kInvalidOnboardingStep = QStringLiteral("Invalid OnboardingStep raw value");

QJsonValue encodeSortOption(SortOption option);
std::optional<SortOption> decodeSortOption(const QJsonValue& value, QString& error);

QString startupBehaviorText(StartupBehavior behavior);
const QList<StartupBehavior>& allStartupBehaviors();
QJsonValue encodeStartupBehavior(StartupBehavior behavior);
std::optional<StartupBehavior> decodeStartupBehavior(const QJsonValue& value, QString& error);

QJsonValue encodeOnboardingStep(OnboardingStep step);
// Also reads the older stored form, a Bool: true is `start`, false is `done`.
std::optional<OnboardingStep> decodeOnboardingStep(const QJsonValue& value, QString& error);

QJsonValue encodeSettingsTab(SettingsTab tab);
std::optional<SettingsTab> decodeSettingsTab(const QJsonValue& value, QString& error);
