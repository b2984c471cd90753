/*
 * Decides whether the program may read the folders it is asked to search. `check` lists each
 * folder and, when a sandbox description file can be read, checks the file-system grants in its
 * [Context] section. It sets `granted` only when neither test refuses. `privacySettingsCommand`
 * builds a host command that opens the desktop's permission page, and `instructions` turns a
 * `Result` into text for the user.
 */
#include "platform/FullDiskAccessChecker.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>

namespace FullDiskAccessChecker {
namespace {

bool listingIsRefused(const QString& folder) {
    // `encodeName` gives the path in the file system's byte encoding, as `opendir` expects.
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (dir) {
        // Opening can succeed where reading entries is refused (a folder without the
        // read bit on some file systems reports it only here).
        errno = 0;
        // `readdir` returns null both at the end of a listing and on error, so `errno` is cleared
        // first; a null with `errno` still 0 is the end of the listing, not a refusal.
        const bool refused = !readdir(dir) && (errno == EACCES || errno == EPERM);
        closedir(dir);
        return refused;
    }
    // Only permission errors from `opendir` count, so a missing path (ENOENT) or a non-folder
    // (ENOTDIR) is not reported as refused.
    return errno == EACCES || errno == EPERM;
}

// The sandbox's "filesystems" permissions, e.g. "home;xdg-download:ro;".
std::optional<QStringList> sandboxFilesystems(const QString& sandboxInfoPath) {
    QFile file(sandboxInfoPath);
    // With no readable file, `check` leaves `sandboxRefusesHome` false, as it does outside a
    // sandbox.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QStringList filesystems;
    bool inContext = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each section header switches the state, so a "filesystems=" line under any section other
        // than [Context] is ignored.
        if (line.startsWith(u'[')) {
            inContext = line == QLatin1String("[Context]");
            continue;
        }
        if (inContext && line.startsWith(QLatin1String("filesystems="))) {
            // The access mode after ":" is dropped: "home;xdg-download:ro;" gives ["home",
            // "xdg-download"]. Several matching lines add to one list.
            for (const QString& entry :
                 line.mid(int(qstrlen("filesystems="))).split(u';', Qt::SkipEmptyParts))
                filesystems << entry.section(u':', 0, 0);
        }
    }
    return filesystems;
}

} // namespace

Result check(const QStringList& folders, const QString& sandboxInfoPath) {
    Result result;
    if (const auto filesystems = sandboxFilesystems(sandboxInfoPath)) {
        // Only whole-home or whole-host access counts; a narrower grant such as "xdg-download"
        // alone still refuses.
        result.sandboxRefusesHome = !filesystems->contains(QLatin1String("home")) &&
                                    !filesystems->contains(QLatin1String("host"));
    }
    // Every folder is listed even when the sandbox already refuses, so both causes can be reported
    // together.
    for (const QString& folder : folders)
        if (listingIsRefused(folder))
            result.refusedFolders << folder;
    result.granted = !result.sandboxRefusesHome && result.refusedFolders.isEmpty();
    return result;
}

std::optional<QStringList> privacySettingsCommand(const QString& sandboxInfoPath) {
    if (!QFile::exists(sandboxInfoPath))
        return std::nullopt;
    // Without `flatpak-spawn` on the PATH, nothing can start a program on the host; "--host" runs
    // the settings program outside the sandbox.
    const QString spawn = QStandardPaths::findExecutable(QStringLiteral("flatpak-spawn"));
    if (spawn.isEmpty())
        return std::nullopt;
    // The host's settings: GNOME's and KDE's application-permission pages.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // The match is a case-insensitive substring, so a list that names KDE matches; every other
    // desktop gets the GNOME page.
    if (desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return QStringList{spawn, QStringLiteral("--host"), QStringLiteral("systemsettings"),
                           QStringLiteral("kcm_flatpak")};
    return QStringList{spawn, QStringLiteral("--host"), QStringLiteral("gnome-control-center"),
                       QStringLiteral("applications")};
}

QString instructions(const Result& result) {
    QStringList lines;
    if (result.sandboxRefusesHome)
        lines << QStringLiteral(
            "Brindlequay runs in a sandbox without access to your home folder. Allow it "
            "access to all files in your desktop's application permissions, then open this "
            "page again.");
    if (!result.refusedFolders.isEmpty()) {
        lines << QStringLiteral("Brindlequay may not read these folders:");
        for (const QString& folder : result.refusedFolders)
            lines << QStringLiteral("  ") + folder;
        lines << QStringLiteral("Give your user read access to them (in the file manager's "
                                "Properties, under Permissions), then open this page again.");
    }
    // A granted result has no lines and gives an empty string.
    return lines.join(u'\n');
}

} // namespace FullDiskAccessChecker
