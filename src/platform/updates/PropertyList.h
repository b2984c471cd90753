#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Reads an XML property list: <array>, <dict> (keys and values), <string>, <integer>,
// <real>, <true/>, <false/>. Arrays become QVariantList, dictionaries QVariantMap.
// Anything else, or malformed XML, gives none and a description in `error`.
namespace PropertyList {
std::optional<QVariant> parse(const QByteArray& xml, QString* error = nullptr);
}
