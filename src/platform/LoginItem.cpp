/*
 * Manages the autostart desktop entry. desktopEntry builds the entry's text with the program path
 * quoted by Exec rules, and setEnabled writes that text at the path desktopFilePath gives, or
 * deletes the file. isEnabled reads the file back and looks for Hidden=true inside the [Desktop
 * Entry] group.
 */
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace LoginItem {
namespace {

const QString kDomain = QStringLiteral("LoginItemError");

// The Exec key's quoting: a path with reserved characters goes in double quotes, with
// `"`, `` ` ``, `$` and `\` escaped; then the value's own escaping doubles each `\`.
QString execValue(const QString& program) {
    // Any one of these characters makes the whole path go in double quotes; for example, /opt/my
    // app/bq is quoted because of its space.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (const QChar c : program)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return program;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // For the input /a b\c, the loop yields "/a b\\c", and this doubling writes "/a b\\\\c" to the
    // file.
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

} // namespace

QString desktopFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/brindlequay.desktop");
}

QString desktopEntry(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Brindlequay\n"
                          "Comment=Find files and act on them from the keyboard\n"
                          "Exec=%1\n"
                          "Icon=brindlequay\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(program));
}

bool isEnabled() {
    QFile file(desktopFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        // Trimming drops indentation and the line break, so they never affect the matching below.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Any other group header stops matching, so Hidden=true under another group is
            // ignored.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // equals > 0 skips lines without a key, such as blank lines and lines that start with '='.
        const qsizetype equals = line.indexOf(u'=');
        if (inEntry && equals > 0 && line.left(equals).trimmed() == QLatin1String("Hidden") &&
            line.mid(equals + 1).trimmed() == QLatin1String("true"))
            return false;
    }
    // A readable file without Hidden=true, even an empty one, counts as enabled.
    return true;
}

std::optional<Error> setEnabled(bool enabled, const QString& program) {
    const QString path = desktopFilePath();
    if (!enabled) {
        // A missing file already means disabled, so only a failed removal is an error, code 2.
        if (QFile::exists(path) && !QFile::remove(path))
            return Error{kDomain, 2, QStringLiteral("Cannot remove %1").arg(path)};
        return std::nullopt;
    }
    // mkpath also succeeds when the autostart folder already exists.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return Error{kDomain, 1, QStringLiteral("Cannot create %1").arg(QFileInfo(path).path())};
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves the old entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(desktopEntry(QFileInfo(program).absoluteFilePath()).toUtf8()) < 0 ||
        !file.commit())
        return Error{kDomain, 1, QStringLiteral("Cannot write %1").arg(path)};
    return std::nullopt;
}

} // namespace LoginItem
