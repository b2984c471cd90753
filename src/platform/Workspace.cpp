#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>

namespace {

// Lets the file manager take focus; the time part is unknown here, which desktops accept.
QString startupId() {
    return QStringLiteral("brindlequay-%1_TIME0").arg(QCoreApplication::applicationPid());
}

} // namespace

namespace Workspace {

bool openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void selectFile(const QString& path, const QString& rootFolder) {
    const QUrl folderUrl = QUrl::fromLocalFile(rootFolder);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folderUrl);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())} << startupId();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folderUrl] {
        if (watcher->isError())
            QDesktopServices::openUrl(folderUrl);
        watcher->deleteLater();
    });
}

} // namespace Workspace
