/*
 * Encodes each settings record as one compact JSON object and decodes stored bytes back into it.
 * Decoding parses a single object, starts from the type's default record and lets a JsonReader
 * overwrite members one by one; bytes that are not a JSON object, or any reader error, fail the
 * record. The search-filters record decodes by hand, because its scopes and filters fall back to
 * values derived from the rules it has just read.
 */
#include "core/SettingsRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The stored bytes as one JSON object, or why they are not one.
std::optional<QJsonObject> parseObject(const QByteArray& bytes, QString& error) {
    // Syntax errors carry Qt's own message; valid JSON that is an array or a scalar fails
    // separately below.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error =
            QStringLiteral("The given data was not valid JSON: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("Expected to decode a keyed container but found another type.");
        return std::nullopt;
    }
    return doc.object();
}

// `fill` reads into a record that starts as defaultRecord<T>(), so any member the reader does not
// set keeps its default value.
template <typename T, typename Fill> Decoded<T> decodeRecord(const QByteArray& bytes, Fill fill) {
    QString error;
    const auto object = parseObject(bytes, error);
    if (!object)
        return Decoded<T>::failure(error);
    JsonReader reader(*object);
    T record = defaultRecord<T>();
    fill(reader, record);
    // Checked once after all reads: one failed member discards the whole record, not just that
    // field.
    if (!reader.ok())
        return Decoded<T>::failure(reader.error());
    return {record, {}};
}

// Each rule becomes an object with "path" and "isIncluded", the exact shape decodeRules demands.
QJsonArray encodeRules(const PathRules& rules) {
    QJsonArray out;
    for (const PathRule& r : rules)
        out.append(QJsonObject{{QStringLiteral("path"), r.path},
                               {QStringLiteral("isIncluded"), r.isIncluded}});
    return out;
}

// One bad item fails the whole list rather than being skipped; an empty array gives an empty rule
// list, and duplicate paths are kept.
std::optional<PathRules> decodeRules(const QJsonValue& value, QString& error) {
    if (!value.isArray()) {
        error = JsonReader::typeMismatch(QStringLiteral("pathRules"), "Array");
        return std::nullopt;
    }
    PathRules rules;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue path = o.value(QStringLiteral("path"));
        const QJsonValue included = o.value(QStringLiteral("isIncluded"));
        // toObject on a non-object item yields an empty object, so the lookups above are harmless;
        // the isObject test still rejects such an item.
        if (!item.isObject() || !path.isString() || !included.isBool()) {
            error = QStringLiteral("A path rule needs a \"path\" text and an \"isIncluded\" flag.");
            return std::nullopt;
        }
        rules << PathRule{path.toString(), included.toBool()};
    }
    return rules;
}

// Any item that is not text fails the whole list.
std::optional<QStringList> decodeStrings(const QJsonValue& value, QString& error) {
    if (!value.isArray()) {
        error = JsonReader::typeMismatch(QStringLiteral("queryScopes"), "Array");
        return std::nullopt;
    }
    QStringList out;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString()) {
            error = JsonReader::typeMismatch(QStringLiteral("queryScopes"), "String");
            return std::nullopt;
        }
        out << item.toString();
    }
    return out;
}

// Compares order, path and inclusion, unlike PathRule's ==, which looks only at paths.
bool sameRules(const PathRules& a, const PathRules& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].path != b[i].path || a[i].isIncluded != b[i].isIncluded)
            return false;
    return true;
}

} // namespace

QByteArray AppSettingsData::encode() const {
    return compact(
        {{QStringLiteral("showMenuBarIcon"), showMenuBarIcon},
         {QStringLiteral("onboarding"), encodeOnboardingStep(onboarding)},
         {QStringLiteral("selectedSettingsTab"), encodeSettingsTab(selectedSettingsTab)}});
}

Decoded<AppSettingsData> AppSettingsData::decode(const QByteArray& bytes) {
    return decodeRecord<AppSettingsData>(bytes, [](JsonReader& r, AppSettingsData& d) {
        r.read(QStringLiteral("showMenuBarIcon"), d.showMenuBarIcon);
        r.readWith(QStringLiteral("onboarding"), d.onboarding, decodeOnboardingStep);
        r.readWith(QStringLiteral("selectedSettingsTab"), d.selectedSettingsTab, decodeSettingsTab);
    });
}

QByteArray SearchSettingsData::encode() const {
    return compact({{QStringLiteral("startupBehavior"), encodeStartupBehavior(startupBehavior)},
                    {QStringLiteral("searchHistoryCount"), searchHistoryCount},
                    {QStringLiteral("searchByContent"), searchByContent},
                    {QStringLiteral("sortResults"), encodeSortOption(sortResults)}});
}

Decoded<SearchSettingsData> SearchSettingsData::decode(const QByteArray& bytes) {
    return decodeRecord<SearchSettingsData>(bytes, [](JsonReader& r, SearchSettingsData& d) {
        r.readWith(QStringLiteral("startupBehavior"), d.startupBehavior, decodeStartupBehavior);
        r.read(QStringLiteral("searchHistoryCount"), d.searchHistoryCount,
               SearchSettingsData::kHistoryMinimum, SearchSettingsData::kHistoryMaximum);
        r.read(QStringLiteral("searchByContent"), d.searchByContent);
        r.readWith(QStringLiteral("sortResults"), d.sortResults, decodeSortOption);
    });
}

SearchFiltersSettingsData SearchFiltersSettingsData::defaults() {
    return fromRules(defaultPathRules());
}

// Scopes and filters here are always those computeSearchScopes derives from `rules`; decode may
// replace them with stored ones.
SearchFiltersSettingsData SearchFiltersSettingsData::fromRules(const PathRules& rules) {
    SearchScopes scopes = computeSearchScopes(rules);
    return {rules, std::move(scopes.queryScopes), std::move(scopes.appliedFilters)};
}

QByteArray SearchFiltersSettingsData::encode() const {
    return compact({{QStringLiteral("pathRules"), encodeRules(pathRules)},
                    {QStringLiteral("queryScopes"), QJsonArray::fromStringList(queryScopes)},
                    {QStringLiteral("appliedFilters"), encodeRules(appliedFilters)}});
}

// Not built on decodeRecord, because the defaults for scopes and filters depend on which rules
// were read, so they are computed between reads.
Decoded<SearchFiltersSettingsData> SearchFiltersSettingsData::decode(const QByteArray& bytes) {
    QString error;
    const auto object = parseObject(bytes, error);
    if (!object)
        return Decoded<SearchFiltersSettingsData>::failure(error);
    JsonReader r(*object);
    // If pathRules is absent, the default rules stay, and scopes and filters are then derived from
    // them.
    PathRules rules = defaultPathRules();
    r.readWith(QStringLiteral("pathRules"), rules, decodeRules);
    // Missing scopes or filters are derived from the rules just read.
    SearchFiltersSettingsData d = fromRules(rules);
    // Stored scopes and filters, when present, replace the derived ones as they are, with no check
    // against the rules.
    r.readWith(QStringLiteral("queryScopes"), d.queryScopes, decodeStrings);
    r.readWith(QStringLiteral("appliedFilters"), d.appliedFilters, decodeRules);
    // A failure in any of the three reads fails the record, even when pathRules itself was
    // readable.
    if (!r.ok())
        return Decoded<SearchFiltersSettingsData>::failure(r.error());
    return {d, {}};
}

// Rules {~ included} and {~ excluded} are equal under PathRule's ==, but make these records
// differ.
bool SearchFiltersSettingsData::operator==(const SearchFiltersSettingsData& other) const {
    return sameRules(pathRules, other.pathRules) && queryScopes == other.queryScopes &&
           sameRules(appliedFilters, other.appliedFilters);
}

QByteArray FileSystemSettingsData::encode() const {
    return compact({{QStringLiteral("sortContents"), encodeSortOption(sortContents)}});
}

Decoded<FileSystemSettingsData> FileSystemSettingsData::decode(const QByteArray& bytes) {
    return decodeRecord<FileSystemSettingsData>(
        bytes, [](JsonReader& r, FileSystemSettingsData& d) {
            r.readWith(QStringLiteral("sortContents"), d.sortContents, decodeSortOption);
        });
}

// Encodes to a one-member object such as {"favoritesCount":3}; decoding checks the count against
// kFavoritesMinimum and kFavoritesMaximum.
QByteArray HomeScreenSettingsData::encode() const {
    return compact({{QStringLiteral("favoritesCount"), favoritesCount}});
}

Decoded<HomeScreenSettingsData> HomeScreenSettingsData::decode(const QByteArray& bytes) {
    return decodeRecord<HomeScreenSettingsData>(
        bytes, [](JsonReader& r, HomeScreenSettingsData& d) {
            r.read(QStringLiteral("favoritesCount"), d.favoritesCount,
                   HomeScreenSettingsData::kFavoritesMinimum,
                   HomeScreenSettingsData::kFavoritesMaximum);
        });
}
