#pragma once

#include <QVariantMap>
#include <optional>

// The program's information dictionary: "CFBundleName", "CFBundleShortVersionString"
// (the version of the build) and "CFBundleVersion" (its build number).
namespace BundleInfo {

QVariantMap infoDictionary();
// The text under `key`; none when it is missing or not a text.
std::optional<QString> string(const QVariantMap& info, const QString& key);

} // namespace BundleInfo
