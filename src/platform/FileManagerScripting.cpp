/*
 * Drives the desktop's file manager over its FileManager1 D-Bus service, asynchronously through
 * coroutines. connect checks that the service name is owned or activatable. windows reads the
 * OpenWindowsWithLocations property and drops windows whose objects no longer export an interface
 * of their own, and close activates a window's close action. FileManagerScript accepts a small
 * "tell application" block and maps its single supported command, closing every window, onto those
 * calls, reporting failures as numbered ScriptErrors.
 */
#include "platform/FileManagerScripting.h"

#include <QCoro/QCoroDBusPendingCall>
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

// Applies the D-Bus object path rules: either "/" alone, or slash-separated elements that are
// non-empty and made of ASCII letters, digits and "_". "/a//b" and "/a/" fail.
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

// Every call made here shares the same timeout.
QDBusPendingCall callAsync(const QDBusConnection& bus, const QDBusMessage& call) {
    return bus.asyncCall(call, kFileManagerTimeoutMs);
}

QDBusPendingCall callBusDaemon(const QDBusConnection& bus, const QString& method,
                               const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return callAsync(bus, call);
}

// Error replies and replies without arguments both count as unanswered.
bool answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

enum class Exported { yes, no, unknown };

// Whether the introspection of an object names an interface of its own, beyond the ones
// every object of a bus library answers. Unknown when the owner did not answer.
Exported isExported(const QDBusMessage& introspection) {
    if (!answered(introspection))
        return Exported::unknown;
    QXmlStreamReader xml(introspection.arguments().first().toString());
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

// Both bus-daemon calls are sent before either is awaited. The activatable list is awaited only
// when the name has no owner; an activatable name counts as available because the bus can start
// its service on the first call.
QCoro::Task<std::optional<FileManagerApplication>>
FileManagerApplication::connect(QDBusConnection bus) {
    if (!bus.isConnected())
        co_return std::nullopt;
    // Both questions at once: the bus daemon answers them, not the file manager.
    const QDBusPendingCall owned = callBusDaemon(bus, QStringLiteral("NameHasOwner"), {kService});
    const QDBusPendingCall activatable = callBusDaemon(bus, QStringLiteral("ListActivatableNames"));
    const QDBusMessage ownedReply = co_await owned;
    if (answered(ownedReply) && ownedReply.arguments().first().toBool())
        co_return FileManagerApplication(bus);
    const QDBusMessage activatableReply = co_await activatable;
    if (answered(activatableReply) &&
        activatableReply.arguments().first().toStringList().contains(kService))
        co_return FileManagerApplication(bus);
    co_return std::nullopt;
}

// Properties.Get wraps the map in a variant, so it is unwrapped twice before being read.
QCoro::Task<FileManagerApplication::Windows> FileManagerApplication::windows() const {
    const QDBusConnection bus = m_bus;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kService << kOpenWindowsProperty;
    // Named, as every awaited value here: GCC 12 destroys a temporary in co_await twice.
    const QDBusPendingCall got = callAsync(bus, call);
    const QDBusMessage reply = co_await got;
    if (!answered(reply))
        co_return Windows{std::nullopt, reply.errorMessage()};
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    std::optional<QList<FileManagerWindow>> windows;
    if (value.canConvert<QDBusArgument>())
        windows = readWindows(value.value<QDBusArgument>());
    if (!windows)
        co_return Windows{std::nullopt,
                          QStringLiteral("The file manager lists its windows in an unknown form.")};
    // GNOME Files goes on listing a window closed through its actions until another
    // window opens or moves; the window's object is gone from the bus at once, though.
    // Every window is asked at once, so a slow owner costs one timeout, not one each.
    const QString owner = reply.service();
    // Introspection goes to the unique name that answered the Get rather than the well-known name.
    // Windows with no owner or an invalid path get no request and are kept unchecked.
    QList<std::optional<QDBusPendingCall>> introspections;
    for (const FileManagerWindow& window : *windows) {
        if (owner.isEmpty() || !isValidObjectPath(window.objectPath)) {
            introspections << std::nullopt;
            continue;
        }
        introspections << callAsync(bus, QDBusMessage::createMethodCall(
                                             owner, window.objectPath,
                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                             QStringLiteral("Introspect")));
    }
    QList<FileManagerWindow> listed;
    // Replies are awaited in list order; since all requests are already in flight, the total wait
    // is bounded by the slowest reply. Only a definite "no" drops a window, while an unanswered
    // introspection keeps it.
    for (qsizetype i = 0; i < windows->size(); ++i) {
        if (introspections[i]) {
            const QDBusMessage introspection = co_await *introspections[i];
            if (isExported(introspection) == Exported::no)
                continue;
        }
        listed << (*windows)[i];
    }
    co_return Windows{listed, QString()};
}

// Calls Activate with the action name, an empty parameter list and empty platform data. Returns
// none on success and otherwise the error text.
QCoro::Task<std::optional<QString>> FileManagerApplication::close(FileManagerWindow window) const {
    if (!isValidObjectPath(window.objectPath))
        co_return QStringLiteral("The window has no valid object path.");
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, window.objectPath, QStringLiteral("org.gtk.Actions"), QStringLiteral("Activate"));
    call << kCloseAction << QVariant::fromValue(QVariantList{})
         << QVariant::fromValue(QVariantMap{});
    const QDBusPendingCall closing = callAsync(m_bus, call);
    const QDBusMessage reply = co_await closing;
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return std::nullopt;
    co_return reply.errorMessage();
}

// Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled. The
// message say "hi" with number -2741 prints as {ErrorMessage = "say \"hi\""; ErrorNumber =
// -2741;}.
QString ScriptError::description() const {
    QString quoted = message;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("{ErrorMessage = \"%1\"; ErrorNumber = %2;}").arg(quoted).arg(number);
}

// A source that is empty or only whitespace gives none.
std::optional<FileManagerScript> FileManagerScript::make(const QString& source) {
    if (source.trimmed().isEmpty())
        return std::nullopt;
    return FileManagerScript(source);
}

// Blank lines are dropped and each line is trimmed. The block needs a header, at least one body
// line, and a final "end tell"; the application named in the header is not checked. The connection
// comes before any command check, so a missing file manager is reported even for a script it could
// not run.
QCoro::Task<ScriptResult> FileManagerScript::execute(QDBusConnection bus) const {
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
        co_return failure(kSyntaxError, QStringLiteral("Expected a \"tell application\" block."));
    const QStringList body = lines.mid(1, lines.size() - 2);

    QCoro::Task<std::optional<FileManagerApplication>> connecting =
        FileManagerApplication::connect(bus);
    const std::optional<FileManagerApplication> app = co_await connecting;
    if (!app)
        co_return failure(kNotRunning, QStringLiteral("The file manager isn't running."));

    if (body.first().startsWith(QStringLiteral("set theSelection to selection")))
        co_return failure(kNotAllowed, QStringLiteral("The file manager does not let other "
                                                      "programs read its selection."));

    // Only a body of exactly this one line is understood; any other body fails with its first line
    // quoted.
    if (body == QStringList{QStringLiteral("close every window")}) {
        QCoro::Task<FileManagerApplication::Windows> reading = app->windows();
        const FileManagerApplication::Windows listed = co_await reading;
        if (!listed.windows)
            co_return failure(kCannotGet, QStringLiteral("Can't get the file manager's windows: ") +
                                              listed.error);
        // Windows are closed one at a time and the loop stops at the first failure. Windows closed
        // before that stay closed.
        for (const FileManagerWindow& window : *listed.windows) {
            QCoro::Task<std::optional<QString>> closing = app->close(window);
            if (const std::optional<QString> reason = co_await closing)
                co_return failure(
                    kFailed,
                    QStringLiteral("Can't close window %1: %2").arg(window.objectPath, *reason));
        }
        co_return ScriptResult{QStringList{}, std::nullopt};
    }
    co_return failure(
        kSyntaxError,
        QStringLiteral("This file manager does not understand \"%1\".").arg(body.first()));
}
