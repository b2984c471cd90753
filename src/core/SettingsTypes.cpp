/*
 * Converts four settings enums to and from their stored JSON forms. Each decoder returns an empty
 * optional and fills `error` when the stored value is unusable, so the caller decides what to fall
 * back to. Sort options are stored as an object keyed by case name. Startup behaviour is stored as
 * its display text. Onboarding step and settings tab are stored as their enum numbers.
 */
#include "core/SettingsTypes.h"

#include "core/JsonCoding.h"

#include <QJsonObject>
#include <array>

namespace {

// The one table both sort-option coders walk; a case missing here encodes as an empty object and
// never decodes.
constexpr std::array<std::pair<SortOption, const char*>, 4> kSortNames{{
    {SortOption::relevance, "relevance"},
    {SortOption::foldersFirst, "foldersFirst"},
    {SortOption::name, "name"},
    {SortOption::kind, "kind"},
}};

} // namespace

// Writes the case as a one-member object with an empty object as its value, e.g. SortOption::name
// becomes {"name": {}}.
QJsonValue encodeSortOption(SortOption option) {
    for (const auto& [value, name] : kSortNames)
        if (value == option)
            return QJsonObject{{QString::fromLatin1(name), QJsonObject{}}};
    // Reached only by a case absent from kSortNames; the empty object it gives fails decoding with
    // the key-count error.
    return QJsonObject{};
}

// Unknown keys are not counted, so {"name": {}, "x": 1} decodes to name, while {"name": {},
// "kind": {}} (count 2) and {} (count 0) both fail.
std::optional<SortOption> decodeSortOption(const QJsonValue& value, QString& error) {
    if (!value.isObject()) {
        error = QStringLiteral("Expected to decode a keyed container but found another type.");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    std::optional<SortOption> found;
    int count = 0;
    for (const auto& [option, name] : kSortNames)
        if (object.contains(QString::fromLatin1(name))) {
            ++count;
            found = option;
        }
    if (count != 1) {
        error = kInvalidSortOptionKeys;
        return std::nullopt;
    }
    // A second pass checks the one known key's value: {"name": 3} has the right key but fails with
    // a type mismatch.
    for (const auto& [option, name] : kSortNames)
        if (option == *found && !object.value(QString::fromLatin1(name)).isObject()) {
            error = JsonReader::typeMismatch(QString::fromLatin1(name), "keyed container");
            return std::nullopt;
        }
    return found;
}

// The same text is the stored form, so rewording either case makes values saved earlier
// undecodable.
QString startupBehaviorText(StartupBehavior behavior) {
    return behavior == StartupBehavior::newSearch ? QStringLiteral("Start new search")
                                                  : QStringLiteral("Restore previous session");
}

const QList<StartupBehavior>& allStartupBehaviors() {
    static const QList<StartupBehavior> all{StartupBehavior::newSearch,
                                            StartupBehavior::restorePreviousSession};
    return all;
}

QJsonValue encodeStartupBehavior(StartupBehavior behavior) {
    return startupBehaviorText(behavior);
}

// Matches the stored string against each case's text; a non-string or unknown text falls through
// to the error.
std::optional<StartupBehavior> decodeStartupBehavior(const QJsonValue& value, QString& error) {
    if (value.isString())
        for (StartupBehavior b : allStartupBehaviors())
            if (startupBehaviorText(b) == value.toString())
                return b;
    error = QStringLiteral("Cannot initialize StartupBehavior from the stored value.");
    return std::nullopt;
}

QJsonValue encodeOnboardingStep(OnboardingStep step) {
    return static_cast<int>(step);
}

std::optional<OnboardingStep> decodeOnboardingStep(const QJsonValue& value, QString& error) {
    // The Bool form is checked first, since it is not an integer and would otherwise fail as a
    // type mismatch.
    if (value.isBool())
        return value.toBool() ? OnboardingStep::start : OnboardingStep::done;
    const auto n = JsonReader::integer(value);
    if (!n) {
        error = JsonReader::typeMismatch(QStringLiteral("onboarding"), "Int");
        return std::nullopt;
    }
    // Only the enum's own numbers are accepted; 3, 0 or 6 reach the default and fail.
    switch (*n) {
    case 1:
        return OnboardingStep::start;
    case 2:
        return OnboardingStep::preferences;
    case 4:
        return OnboardingStep::demo;
    case 5:
        return OnboardingStep::done;
    default:
        error = kInvalidOnboardingStep;
        return std::nullopt;
    }
}

QJsonValue encodeSettingsTab(SettingsTab tab) {
    return static_cast<int>(tab);
}

std::optional<SettingsTab> decodeSettingsTab(const QJsonValue& value, QString& error) {
    const auto n = JsonReader::integer(value);
    // The accepted numbers mirror SettingsTab's values; 4 has no case and is rejected, as are
    // negatives.
    if (n && (*n == 0 || *n == 1 || *n == 2 || *n == 3 || *n == 5 || *n == 6))
        return static_cast<SettingsTab>(*n);
    // A number out of range names its value, e.g. 4 gives "...invalid Int value 4"; a non-integer
    // gets the type-mismatch text.
    error = n ? QStringLiteral("Cannot initialize SettingsTab from invalid Int value %1").arg(*n)
              : JsonReader::typeMismatch(QStringLiteral("selectedSettingsTab"), "Int");
    return std::nullopt;
}
