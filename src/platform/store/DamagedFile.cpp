/*
 * Renames a file to a free timestamped name beside it and, when asked, carries its SQLite "-wal"
 * and "-shm" files along under that same new name.
 */
#include "platform/store/DamagedFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace DamagedFile {

QString moveAside(const QString& path, bool companions) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // A second move within the same UTC second gets "-2", then "-3"; a dangling link counts as
    // taken although exists() reports false for it.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, target))
        return {};
    if (!companions)
        return target;
    // The journal files belong to the damaged file; a new one must not replay them.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        // A missing journal file is skipped; a failed journal rename returns empty, and by then
        // the main file already has its new name.
        if (QFileInfo::exists(companion) &&
            !QFile::rename(companion, target + QLatin1String(suffix)))
            return {};
    }
    return target;
}

} // namespace DamagedFile
