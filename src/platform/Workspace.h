#pragma once

#include <QString>
#include <QUrl>

// The desktop's own handling of files and links.
namespace Workspace {

// Opens a file with its default application, or a web page in the browser.
bool openUrl(const QUrl& url);
// Shows `path` selected in a file-manager window of `rootFolder`: asks the desktop's
// file manager over D-Bus and, when none answers, opens `rootFolder` itself.
void selectFile(const QString& path, const QString& rootFolder);

} // namespace Workspace
