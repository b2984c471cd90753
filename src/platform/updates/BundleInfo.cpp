/*
 * Supplies the program's information dictionary from build-time macros, and reads text entries
 * from any such map.
 */
#include "platform/updates/BundleInfo.h"

namespace BundleInfo {

QVariantMap infoDictionary() {
    return {
        {QStringLiteral("CFBundleName"), QStringLiteral("Brindlequay")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(BQ_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(BQ_BUILD_NUMBER)},
    };
}

std::optional<QString> string(const QVariantMap& info, const QString& key) {
    const auto it = info.constFind(key);
    // A value of any other type, such as a number, yields nothing rather than its text form.
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

} // namespace BundleInfo
