/*
 * Carries a launch's request between two copies of the program as one text line, and reads the
 * command line into such a request. encoded builds the verb and lets LaunchChannel add the
 * activation token. decoded accepts only a newline-terminated verb, optionally followed by a tab
 * and a percent-encoded token. parse allows at most one of --settings, --quit or a hotkey name,
 * and answers help, version and errors with text and an exit status.
 */
#include "shell/LaunchRequest.h"

#include "handover/LaunchChannel.h"
#include "platform/hotkeys/HotkeyNames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

namespace {

const QByteArray kOpen = QByteArrayLiteral("open");
const QByteArray kSettings = QByteArrayLiteral("settings");
const QByteArray kQuit = QByteArrayLiteral("quit");
// The trailing space separates the verb from the name, as in hotkey launchBrindlequay.
const QByteArray kHotkeyPrefix = QByteArrayLiteral("hotkey ");
constexpr char kTokenSeparator = '\t';

} // namespace

// The switch covers each of the four kinds, so line is set whichever kind this is.
QByteArray LaunchRequest::encoded() const {
    QByteArray line;
    switch (kind) {
    case Kind::open:
        line = kOpen;
        break;
    case Kind::hotkey:
        line = kHotkeyPrefix + hotkeyName.toUtf8();
        break;
    case Kind::settings:
        line = kSettings;
        break;
    case Kind::quit:
        line = kQuit;
        break;
    }
    // Written as the launcher writes it, without Qt.
    return QByteArray::fromStdString(
        LaunchChannel::requestLine(line.toStdString(), activationToken.toUtf8().toStdString()));
}

std::optional<LaunchRequest> LaunchRequest::decoded(QByteArrayView line) {
    // A line without its newline is incomplete and is refused rather than read.
    if (!line.endsWith('\n'))
        return std::nullopt;
    line.chop(1);
    QString token;
    // Everything after the first tab is the token. A tab followed by nothing, as in settings, tab,
    // newline, yields no request at all, while a line with no tab gives an empty token.
    if (const qsizetype separator = line.indexOf(kTokenSeparator); separator >= 0) {
        token = QUrl::fromPercentEncoding(line.sliced(separator + 1).toByteArray());
        line.truncate(separator);
        if (token.isEmpty())
            return std::nullopt;
    }
    if (line == kOpen)
        return LaunchRequest{Kind::open, {}, token};
    if (line == kSettings)
        return LaunchRequest{Kind::settings, {}, token};
    if (line == kQuit)
        return LaunchRequest{Kind::quit, {}, token};
    // The name must be one that HotkeyNames::isName accepts; an unknown name, like an unknown
    // verb, falls through to nothing.
    if (line.startsWith(kHotkeyPrefix)) {
        const QString name = QString::fromUtf8(line.sliced(kHotkeyPrefix.size()));
        if (HotkeyNames::isName(name))
            return LaunchRequest{Kind::hotkey, name, token};
    }
    return std::nullopt;
}

LaunchArguments LaunchArguments::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds and opens files. Launching it again while it runs hands the request to the "
        "running program."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Open the settings window."));
    const QCommandLineOption quit(QStringLiteral("quit"),
                                  QStringLiteral("Quit the running program."));
    parser.addOption(settings);
    parser.addOption(quit);
    parser.addPositionalArgument(
        QStringLiteral("hotkey"),
        QStringLiteral("Do what a hotkey does, by its name: launchBrindlequay (Launch "
                       "Brindlequay), browseFileManagerWindows (File Manager Windows) or "
                       "loadSelectedFilesFromFileManager (Selected Files from File Manager)."),
        QStringLiteral("[hotkey]"));

    // Read before any application object exists, when Qt knows no name for the program.
    const auto helpText = [&parser] {
        return parser.helpText().replace(QStringLiteral("<executable_name>"),
                                         QStringLiteral("brindlequay"));
    };
    // Errors print the reason above the help and exit with status 2; help and version exit with 0.
    const auto refuse = [&helpText](const QString& why) {
        return LaunchArguments{std::nullopt, why + QLatin1Char('\n') + helpText(), 2};
    };
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return LaunchArguments{std::nullopt, helpText(), 0};
    if (parser.isSet(version))
        return LaunchArguments{std::nullopt,
                               QCoreApplication::applicationName() + QLatin1Char(' ') +
                                   QCoreApplication::applicationVersion(),
                               0};

    const QStringList names = parser.positionalArguments();
    // For example, --settings launchBrindlequay counts 1 + 0 + 1 = 2 and is refused, as are two
    // hotkey names.
    if (int(parser.isSet(settings)) + int(parser.isSet(quit)) + names.size() > 1)
        return refuse(QStringLiteral("Give one of --settings, --quit or a hotkey name."));
    if (parser.isSet(settings))
        return LaunchArguments{LaunchRequest{LaunchRequest::Kind::settings, {}}, {}, 0};
    if (parser.isSet(quit))
        return LaunchArguments{LaunchRequest{LaunchRequest::Kind::quit, {}}, {}, 0};
    // No option and no name is a plain launch, which asks for the panel.
    if (names.isEmpty())
        return LaunchArguments{LaunchRequest{}, {}, 0};
    const std::string_view hotkey =
        LaunchChannel::hotkeyForArgument(names.first().toUtf8().toStdString());
    // An empty result from LaunchChannel is taken as a name it does not know.
    if (hotkey.empty())
        return refuse(QStringLiteral("Unknown hotkey name: ") + names.first());
    return LaunchArguments{
        LaunchRequest{LaunchRequest::Kind::hotkey,
                      QString::fromUtf8(hotkey.data(), qsizetype(hotkey.size()))},
        {},
        0};
}
