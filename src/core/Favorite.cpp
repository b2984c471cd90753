/*
 * Describes the stored Favorite entity: an Integer32 order plus text path and type. Its optional
 * text attributes map to and from QVariant, with an invalid variant meaning unset. Fetches sort by
 * order, descending, with a limit of 0.
 */
#include "core/Favorite.h"

namespace {
// An unset attribute reads as an invalid variant and becomes nullopt; any valid variant goes
// through toString.
std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}
// The inverse: nullopt is stored as an invalid QVariant, so path() and type() read it back as
// nullopt.
QVariant variant(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}
} // namespace

EntityDescription Favorite::entityDescription() {
    return {entityName,
            {{QStringLiteral("order"), AttributeType::Integer32},
             {QStringLiteral("path"), AttributeType::Text},
             {QStringLiteral("type"), AttributeType::Text}},
            [] { return std::make_shared<Favorite>(); }};
}

FetchRequest Favorite::fetchRequest() {
    // false sorts `order` descending, which gives the header's highest-first order; the limit
    // passed is 0.
    return {entityName, {{QStringLiteral("order"), false}}, 0};
}

std::optional<QString> Favorite::path() const {
    return optionalText(value(QStringLiteral("path")));
}
void Favorite::setPath(const std::optional<QString>& path) {
    setValue(QStringLiteral("path"), variant(path));
}
std::optional<QString> Favorite::type() const {
    return optionalText(value(QStringLiteral("type")));
}
void Favorite::setType(const std::optional<QString>& type) {
    setValue(QStringLiteral("type"), variant(type));
}
