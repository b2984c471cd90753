/*
 * Opens URLs through GIO's default handler and shows files through the FileManager1 D-Bus service,
 * without waiting on either. Each request first gets a Wayland activation token (or none
 * elsewhere), then starts an asynchronous call whose callback reports any failure. Every failure
 * goes through report(), which prints it and emits it on the single Failures object that is also
 * the token callback's context.
 */
#include "platform/Workspace.h"

#include "platform/LaunchContext.h"
#include "platform/Log.h"
#include "platform/StartupNotification.h"
#include "platform/WaylandActivation.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>

// GLib names a struct member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// Runs `use` with the token a native Wayland client hands on, or with none elsewhere
// (where the startup identifier is made as the request goes out).
void withActivationToken(std::function<void(const QString&)> use) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        requestActivationToken(&Workspace::failures(), std::move(use));
    else
        use(QString());
}

QString displayName(const QUrl& url) {
    // A local file is named by its file name only, any other link in full.
    return url.isLocalFile() ? url.fileName() : url.toDisplayString();
}

void report(const QString& message) {
    printErrorLine(message);
    emit Workspace::failures().openFailed(message);
}

// No application takes files of this file's kind: names the kind, which is read from the
// file (off the main thread) as the desktop reads it.
void reportNoApplicationForFile(const QUrl& url) {
    GFile* file = g_file_new_for_uri(url.toEncoded().constData());
    g_file_query_info_async(
        file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            GFileInfo* info = g_file_query_info_finish(G_FILE(source), result, nullptr);
            const char* type = info ? g_file_info_get_content_type(info) : nullptr;
            // Stays "unknown" when the query fails or the file has no content type; otherwise it
            // is the description with the type in brackets.
            QString kind = QStringLiteral("unknown");
            if (type) {
                char* description = g_content_type_get_description(type);
                kind = QStringLiteral("“%1” (%2)")
                           .arg(QString::fromUtf8(description), QString::fromUtf8(type));
                g_free(description);
            }
            report(QStringLiteral("No application is set to open files of the kind %1.").arg(kind));
            if (info)
                g_object_unref(info);
        },
        nullptr);
    g_object_unref(file);
}

void reportLaunchFailure(const QUrl& url, const GError* error) {
    // NOT_SUPPORTED stands for no default handler: a local file gets its kind looked up, and any
    // other link is named by its scheme, as in "No application is set to open mailto links."
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
        if (url.isLocalFile())
            reportNoApplicationForFile(url);
        else
            report(QStringLiteral("No application is set to open %1 links.").arg(url.scheme()));
        return;
    }
    report(QStringLiteral("Cannot open “%1”: %2")
               .arg(displayName(url), QString::fromUtf8(error->message)));
}

void launch(const QUrl& url, const QString& token) {
    GAppLaunchContext* context = makeLaunchContext(token);
    g_app_info_launch_default_for_uri_async(
        url.toEncoded().constData(), context, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // The heap copy made with the call is the callback's only way to the URL; it is
            // deleted whether or not the launch worked.
            auto* launched = static_cast<QUrl*>(data);
            GError* error = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
                reportLaunchFailure(*launched, error);
                g_error_free(error);
            }
            delete launched;
        },
        new QUrl(url));
    g_object_unref(context);
}

} // namespace

namespace Workspace {

Failures& failures() {
    static Failures reporter;
    return reporter;
}

void openUrl(const QUrl& url) {
    withActivationToken([url](const QString& token) { launch(url, token); });
}

void selectFile(const QString& path, const QString& rootFolder) {
    const QUrl folderUrl = QUrl::fromLocalFile(rootFolder);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the folder is opened at once, with nothing selected.
    if (!bus.isConnected()) {
        openUrl(folderUrl);
        return;
    }
    withActivationToken([bus, path, folderUrl](const QString& token) mutable {
        // On Wayland the token is the identifier; elsewhere a startup notification is begun, whose
        // id is empty off X11.
        const QString id =
            token.isEmpty() ? StartupNotification::begin(QStringLiteral("File Manager")) : token;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and the startup identifier.
        call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())} << id;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [watcher, folderUrl, id, token] {
                             // On a failed call, a startup notification that this code began is
                             // ended (end ignores an empty id), and the folder is opened instead.
                             if (watcher->isError()) {
                                 if (token.isEmpty())
                                     StartupNotification::end(id);
                                 openUrl(folderUrl);
                             }
                             // Deleted later because this runs inside the watcher's own signal.
                             watcher->deleteLater();
                         });
    });
}

} // namespace Workspace
