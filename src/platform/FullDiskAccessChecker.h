#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Whether the program may read everything it is asked to search. On this desktop the
// grant is the permission to list the included folders and, inside a Flatpak sandbox,
// the sandbox's access to the home folder. The test lists folders, so it belongs off
// the UI thread.
namespace FullDiskAccessChecker {

struct Result {
    bool granted = true;
    // Folders whose listing was refused; empty when the refusal is the sandbox's.
    QStringList refusedFolders;
    bool sandboxRefusesHome = false;
};

// Lists each folder. Only a permission error (EACCES, EPERM) counts as a refusal: a
// folder that does not exist, or is no folder, refuses nothing. `sandboxInfoPath` is
// the sandbox's description file, present only inside a Flatpak sandbox.
Result check(const QStringList& folders,
             const QString& sandboxInfoPath = QStringLiteral("/.flatpak-info"));

// The command that opens the desktop's application-permission settings from inside a
// sandbox; none outside one, where the grant is a matter of file permissions.
std::optional<QStringList>
privacySettingsCommand(const QString& sandboxInfoPath = QStringLiteral("/.flatpak-info"));

// What to tell the user when no settings page can grant access.
QString instructions(const Result& result);

} // namespace FullDiskAccessChecker
