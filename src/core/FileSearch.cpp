/*
 * Describes the stored FileSearch entity, with a text searchText and a date searchDate. Both
 * optional attributes map to and from QVariant, with an invalid variant meaning unset.
 * fetchRequest sorts the newest searchDate first and passes on the caller's limit.
 */
#include "core/FileSearch.h"

EntityDescription FileSearch::entityDescription() {
    return {entityName,
            {{QStringLiteral("searchText"), AttributeType::Text},
             {QStringLiteral("searchDate"), AttributeType::Date}},
            [] { return std::make_shared<FileSearch>(); }};
}

FetchRequest FileSearch::fetchRequest(qint64 limit) {
    return {entityName, {{QStringLiteral("searchDate"), false}}, limit};
}

std::optional<QString> FileSearch::searchText() const {
    const QVariant v = value(QStringLiteral("searchText"));
    // An unset attribute reads as an invalid variant and becomes nullopt.
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

void FileSearch::setSearchText(const std::optional<QString>& text) {
    // nullopt is stored as an invalid QVariant, which searchText() reads back as nullopt.
    setValue(QStringLiteral("searchText"), text ? QVariant(*text) : QVariant());
}

std::optional<QDateTime> FileSearch::searchDate() const {
    const QVariant v = value(QStringLiteral("searchDate"));
    return v.isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
}

void FileSearch::setSearchDate(const std::optional<QDateTime>& date) {
    setValue(QStringLiteral("searchDate"), date ? QVariant(*date) : QVariant());
}
