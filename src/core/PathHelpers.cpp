/*
 * Expands, compares and climbs path text written with "/" or "~". The home path is computed once
 * with its trailing slashes removed. expandTilde joins the home path to the rest of the text,
 * expandTypedTilde also resolves "~name" through the user database, and abbreviateHome turns a
 * path under home back into "~". Containment tests compare the NFC-normalized components of
 * tilde-expanded paths, so names with composed and decomposed accents match. parentFolderPath
 * climbs another user's "~name" path by its text alone.
 */
#include "core/PathHelpers.h"

#include "platform/FileUrl.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <utility>
#include <vector>

const QString& homeDirectoryPath() {
    // A static local, computed on the first call only; trailing slashes are removed, though "/"
    // itself is kept.
    static const QString home = [] {
        QString h = QDir::homePath();
        while (h.size() > 1 && h.endsWith(u'/'))
            h.chop(1);
        return h;
    }();
    return home;
}

QString expandTilde(const QString& text) {
    if (!text.startsWith(u'~'))
        return text;
    const QString rest = text.mid(1);
    // "~" alone is the home folder itself.
    if (rest.isEmpty())
        return homeDirectoryPath();
    // Joining as a path component: exactly one "/" between the two.
    QString joined = homeDirectoryPath();
    if (!joined.endsWith(u'/'))
        joined += u'/';
    qsizetype start = 0;
    // Leading slashes of the rest are skipped: with home "/Users/a", both "~/docs" and "~//docs/"
    // give "/Users/a/docs".
    while (start < rest.size() && rest.at(start) == u'/')
        ++start;
    joined += rest.mid(start);
    // Trailing slashes go, but "/" alone is left as it is.
    while (joined.size() > 1 && joined.endsWith(u'/'))
        joined.chop(1);
    return joined;
}

namespace {

// The home folder of the user `name`, from the user database.
std::optional<QString> userHome(const QString& name) {
    const QByteArray encoded = QFile::encodeName(name);
    // Starts at 16 KiB and doubles on ERANGE, but stops once the buffer reaches 1 MiB.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc;
    while ((rc = ::getpwnam_r(encoded.constData(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // A failed lookup, an unknown user or a home that is not absolute gives none.
    if (rc != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
        return std::nullopt;
    return QFile::decodeName(found->pw_dir);
}

// "~name" and the rest after it ("" or "/..."), for a tilde followed by a user's name.
std::optional<std::pair<QString, QString>> namedTilde(const QString& text) {
    // "~" alone and "~/..." are the current user's and are left to expandTilde.
    if (!text.startsWith(u'~') || text.size() == 1 || text.at(1) == u'/')
        return std::nullopt;
    const qsizetype slash = text.indexOf(u'/');
    // With no slash, left(-1) gives the whole text: "~bob/docs" splits as ("~bob", "/docs"), and
    // "~bob" as ("~bob", "").
    return std::pair{text.left(slash), slash < 0 ? QString() : text.mid(slash)};
}

} // namespace

std::optional<QString> expandTypedTilde(const QString& text) {
    const auto named = namedTilde(text);
    if (!named)
        return expandTilde(text);
    const std::optional<QString> home = userHome(named->first.mid(1));
    // An unknown user gives none, so a typed "~name" path lists nothing.
    if (!home)
        return std::nullopt;
    QString joined = *home + named->second;
    while (joined.size() > 1 && joined.endsWith(u'/'))
        joined.chop(1);
    return joined;
}

namespace {

QStringList componentsForContainment(const QString& text) {
    QStringList parts = FileUrl::pathComponents(expandTilde(text));
    for (QString& part : parts)
        part = part.normalized(QString::NormalizationForm_C);
    return parts;
}

bool startsWithComponents(const QStringList& path, const QStringList& folder) {
    // Expects `folder` to have no more components than `path`; both callers check the sizes first.
    for (qsizetype i = 0; i < folder.size(); ++i)
        if (path.at(i) != folder.at(i))
            return false;
    return true;
}

} // namespace

bool isPathInside(const QString& path, const QString& folder) {
    const QStringList p = componentsForContainment(path);
    const QStringList f = componentsForContainment(folder);
    // Strict: a folder is not inside itself, and "/ab" is not inside "/a" because whole components
    // are compared.
    return f.size() < p.size() && startsWithComponents(p, f);
}

bool isPathInsideOrSame(const QString& path, const QString& folder) {
    const QStringList p = componentsForContainment(path);
    const QStringList f = componentsForContainment(folder);
    return f.size() <= p.size() && startsWithComponents(p, f);
}

std::optional<QString> parentFolderPath(const QString& text) {
    if (!text.startsWith(u'/') && !text.startsWith(u'~'))
        return std::nullopt;
    // Another user's folders climb by text alone (the UI thread looks no user up), up to
    // that user's home folder.
    if (const auto named = namedTilde(text)) {
        QString rest = named->second;
        while (rest.endsWith(u'/'))
            rest.chop(1);
        if (rest.isEmpty())
            return std::nullopt;
        // Keeps the text up to and including the last "/": "~bob/docs/x/" gives "~bob/docs/",
        // "~bob/docs" gives "~bob/", and "~bob/" gives none.
        return named->first + rest.left(rest.lastIndexOf(u'/') + 1);
    }
    QString expanded = expandTilde(text);
    // The root has no parent.
    if (expanded == u"/")
        return std::nullopt;
    // Only one trailing slash is removed: "/a/b/" becomes "/a/b", whose parent is "/a/".
    if (expanded.endsWith(u'/'))
        expanded.chop(1);
    const qsizetype slash = expanded.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    if (slash == 0)
        return QStringLiteral("/");
    // The parent keeps a trailing "/" and is written with "~" when it lies under home.
    return abbreviateHome(expanded.left(slash) + u'/');
}

QString abbreviateHome(const QString& path) {
    const QString& home = homeDirectoryPath();
    if (!path.startsWith(home))
        return path;
    // A folder whose name merely begins with the home folder's name is not inside it.
    if (path.size() > home.size() && path.at(home.size()) != u'/')
        return path;
    // The home folder itself becomes "~".
    return u'~' + path.mid(home.size());
}
