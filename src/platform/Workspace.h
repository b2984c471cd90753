#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The desktop's own handling of files and links. Each request hands the program that
// answers it the right to take the focus: a startup identifier with the X server's time
// on X11, an xdg-activation token as a native Wayland client. Nothing here waits on the
// disk or another program. Main thread only.
namespace Workspace {

// Opens a file with its default application, or a web page in the browser, as the
// desktop does (GIO). A failure is printed on standard error and told by failures().
void openUrl(const QUrl& url);
// Shows `path` selected in a file-manager window of `rootFolder`: asks the desktop's
// file manager over D-Bus and, when none answers, opens `rootFolder` itself.
void selectFile(const QString& path, const QString& rootFolder);

// Tells what could not be opened, in a sentence for the user.
class Failures : public QObject {
    Q_OBJECT
signals:
    void openFailed(const QString& message);
};
Failures& failures();

} // namespace Workspace
