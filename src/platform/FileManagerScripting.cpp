#include "platform/FileManagerScripting.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kOpenWindowsProperty = QStringLiteral("OpenWindowsWithLocations");
const QString kCloseAction = QStringLiteral("close-current-view");

// Error numbers of the classic scripting world, so messages read as they always have.
constexpr int kNotRunning = -600;
constexpr int kCannotGet = -1728;
constexpr int kNotAllowed = -1708;
constexpr int kSyntaxError = -2741;
constexpr int kFailed = -10000;

// Reads an a{sas} (or a{oas}) in the order it came on the wire.
std::optional<QList<FileManagerWindow>> readWindows(const QDBusArgument& arg) {
    const QString signature = arg.currentSignature();
    const bool objectPathKeys = signature == u"a{oas}";
    if (signature != u"a{sas}" && !objectPathKeys)
        return std::nullopt;
    QList<FileManagerWindow> windows;
    arg.beginMap();
    while (!arg.atEnd()) {
        FileManagerWindow window;
        arg.beginMapEntry();
        if (objectPathKeys) {
            QDBusObjectPath path;
            arg >> path;
            window.objectPath = path.path();
        } else {
            arg >> window.objectPath;
        }
        arg >> window.locations;
        arg.endMapEntry();
        windows << window;
    }
    arg.endMap();
    return windows;
}

bool isValidObjectPath(const QString& path) {
    if (path == u"/")
        return true;
    if (!path.startsWith(u'/') || path.endsWith(u'/'))
        return false;
    for (const QString& part : path.mid(1).split(u'/')) {
        if (part.isEmpty())
            return false;
        for (QChar c : part) {
            if (!(c.isDigit() || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
                return false;
        }
    }
    return true;
}

enum class Exported { yes, no, unknown };

// Whether `path` is an object on `owner`: its introspection names an interface of its
// own, beyond the ones every object of a bus library answers. Unknown when the owner
// cannot be asked or does not answer.
Exported isExported(const QDBusConnection& bus, const QString& owner, const QString& path) {
    if (owner.isEmpty() || !isValidObjectPath(path))
        return Exported::unknown;
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        owner, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Exported::unknown;
    QXmlStreamReader xml(reply.arguments().first().toString());
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Interfaces of the node itself, not of its children.
            if (depth == 2 && xml.name() == u"interface" &&
                !xml.attributes().value(QLatin1String("name")).startsWith(u"org.freedesktop.DBus."))
                return Exported::yes;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return xml.hasError() ? Exported::unknown : Exported::no;
}

} // namespace

std::optional<QString> FileManagerWindow::target() const {
    if (locations.isEmpty())
        return std::nullopt;
    return locations.first();
}

std::optional<QString> FileManagerWindow::targetUrl() const {
    const std::optional<QString> location = target();
    if (!location)
        return std::nullopt;
    const QUrl url(*location, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"file")
        return std::nullopt;
    if (!url.host().isEmpty() && url.host() != u"localhost")
        return std::nullopt;
    // Keep the path exactly as encoded, with the empty host spelled the usual way.
    return QStringLiteral("file://") + url.path(QUrl::FullyEncoded);
}

std::optional<FileManagerApplication> FileManagerApplication::connect(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return std::nullopt;
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return std::nullopt;
    if (!daemon->isServiceRegistered(kService).value() &&
        !daemon->activatableServiceNames().value().contains(kService))
        return std::nullopt;
    return FileManagerApplication(bus);
}

std::optional<QList<FileManagerWindow>> FileManagerApplication::windows(QString* error) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kService << kOpenWindowsProperty;
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error)
            *error = reply.errorMessage();
        return std::nullopt;
    }
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    std::optional<QList<FileManagerWindow>> windows;
    if (value.canConvert<QDBusArgument>())
        windows = readWindows(value.value<QDBusArgument>());
    if (!windows) {
        if (error)
            *error = QStringLiteral("The file manager lists its windows in an unknown form.");
        return std::nullopt;
    }
    // GNOME Files goes on listing a window closed through its actions until another
    // window opens or moves; the window's object is gone from the bus at once, though.
    const QString owner = reply.service();
    windows->removeIf([&](const FileManagerWindow& window) {
        return isExported(m_bus, owner, window.objectPath) == Exported::no;
    });
    return windows;
}

bool FileManagerApplication::close(const FileManagerWindow& window, QString* error) const {
    if (!isValidObjectPath(window.objectPath)) {
        if (error)
            *error = QStringLiteral("The window has no valid object path.");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, window.objectPath, QStringLiteral("org.gtk.Actions"), QStringLiteral("Activate"));
    call << kCloseAction << QVariant::fromValue(QVariantList{})
         << QVariant::fromValue(QVariantMap{});
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = reply.errorMessage();
    return false;
}

QString ScriptError::description() const {
    QString quoted = message;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("{ErrorMessage = \"%1\"; ErrorNumber = %2;}").arg(quoted).arg(number);
}

std::optional<FileManagerScript> FileManagerScript::make(const QString& source) {
    if (source.trimmed().isEmpty())
        return std::nullopt;
    return FileManagerScript(source);
}

ScriptResult FileManagerScript::execute(const QDBusConnection& bus) const {
    auto failure = [](int number, const QString& message) {
        return ScriptResult{std::nullopt, ScriptError{number, message}};
    };

    QStringList lines;
    for (const QString& line : m_source.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    // Whatever application the script names, it is the desktop's file manager.
    if (lines.size() < 3 || !lines.first().startsWith(QStringLiteral("tell application \"")) ||
        !lines.first().endsWith(u'"') || lines.last() != u"end tell")
        return failure(kSyntaxError, QStringLiteral("Expected a \"tell application\" block."));
    const QStringList body = lines.mid(1, lines.size() - 2);

    const std::optional<FileManagerApplication> app = FileManagerApplication::connect(bus);
    if (!app)
        return failure(kNotRunning, QStringLiteral("The file manager isn't running."));

    if (body.first().startsWith(QStringLiteral("set theSelection to selection")))
        return failure(kNotAllowed, QStringLiteral("The file manager does not let other "
                                                   "programs read its selection."));

    if (body == QStringList{QStringLiteral("close every window")}) {
        QString reason;
        const std::optional<QList<FileManagerWindow>> windows = app->windows(&reason);
        if (!windows)
            return failure(kCannotGet,
                           QStringLiteral("Can't get the file manager's windows: ") + reason);
        for (const FileManagerWindow& window : *windows) {
            if (!app->close(window, &reason))
                return failure(
                    kFailed,
                    QStringLiteral("Can't close window %1: %2").arg(window.objectPath, reason));
        }
        return ScriptResult{QStringList{}, std::nullopt};
    }
    return failure(
        kSyntaxError,
        QStringLiteral("This file manager does not understand \"%1\".").arg(body.first()));
}
