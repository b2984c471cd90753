/*
 * Finds the program's config, data and cache folders from the XDG variables or their home
 * defaults, and creates each folder on every call.
 */
#include "platform/store/AppPaths.h"

#include <QDir>

namespace {

QString xdgDir(const char* variable, const QString& fallbackUnderHome) {
    QString base = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + u'/' + fallbackUnderHome;
    // With XDG_CACHE_HOME unset and home /home/u, cacheDir() gives /home/u/.cache/Brindlequay;
    // mkpath's result is not checked.
    const QString dir = base + QStringLiteral("/Brindlequay");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

namespace AppPaths {
QString configDir() {
    return xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
}
QString dataDir() {
    return xdgDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
}
QString cacheDir() {
    return xdgDir("XDG_CACHE_HOME", QStringLiteral(".cache"));
}
} // namespace AppPaths
