/*
 * Converts between local paths and file URLs and standardises paths, working on text alone.
 * `fromPath` and `fromPathText` hand a path to `QUrl::fromLocalFile`, `path` turns a URL back into
 * a path without trailing slashes, and `pathComponents` splits what `standardizedPath` produces.
 */
#include "platform/FileUrl.h"

namespace FileUrl {

QUrl fromPath(const QString& path, bool directory) {
    QString p = path;
    // The slash is added only when missing, so "/a/" stays "/a/" rather than becoming "/a//".
    if (directory && !p.endsWith(u'/'))
        p += u'/';
    return QUrl::fromLocalFile(p);
}

QUrl fromPathText(const QString& path) {
    return QUrl::fromLocalFile(path);
}

QString path(const QUrl& url) {
    QString p = url.toLocalFile();
    // The size check keeps the root: "/a/b//" becomes "/a/b", but "/" stays "/".
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

QString standardizedPath(const QString& path) {
    const bool absolute = path.startsWith(u'/');
    QStringList out;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // A ".." cancels the component before it; with nothing to cancel it is dropped in an
            // absolute path ("/../a" gives "/a") and kept in a relative one ("../../a" stays
            // "../../a").
            if (!out.isEmpty() && out.last() != u"..")
                out.removeLast();
            else if (!absolute)
                out << part;
            continue;
        }
        out << part;
    }
    const QString joined = out.join(u'/');
    // When everything cancels, an absolute path gives "/" and a relative one gives "" (for example
    // "a/..").
    return absolute ? u'/' + joined : joined;
}

QStringList pathComponents(const QString& path) {
    QStringList out;
    // The root comes from the original text because the split drops it: "/usr//lib/." gives ["/",
    // "usr", "lib"].
    if (path.startsWith(u'/'))
        out << QStringLiteral("/");
    for (const QString& part : standardizedPath(path).split(u'/', Qt::SkipEmptyParts))
        out << part;
    return out;
}

} // namespace FileUrl
