/*
 * Defines the three hotkey names and maps each to a settings title, a launch command line and a
 * default shortcut. Any other name still gets a generic title.
 */
#include "platform/hotkeys/HotkeyNames.h"

#include "platform/LaunchCommand.h"
#include "platform/keys/KeyEvent.h"

namespace HotkeyNames {

namespace {

const QString kLaunch = QStringLiteral("launchBrindlequay");
const QString kSelectedFiles = QStringLiteral("loadSelectedFilesFromFinder");
const QString kFinderWindows = QStringLiteral("browseFinderWindows");

} // namespace

const QString& launchBrindlequay() {
    return kLaunch;
}
const QString& loadSelectedFilesFromFinder() {
    return kSelectedFiles;
}
const QString& browseFinderWindows() {
    return kFinderWindows;
}

QString title(const QString& name) {
    if (name == kLaunch)
        return QStringLiteral("Open Brindlequay");
    if (name == kSelectedFiles)
        return QStringLiteral("Brindlequay: Selected Files from File Manager");
    if (name == kFinderWindows)
        return QStringLiteral("Brindlequay: File Manager Windows");
    // An unknown name gets the common prefix plus the name itself.
    return QStringLiteral("Brindlequay: ") + name;
}

QString commandLine(const QString& name) {
    const QString program = LaunchCommand::program();
    // Only the launch name runs the bare program; the others append the name, unquoted, as one
    // argument.
    return name == kLaunch ? program : program + QLatin1Char(' ') + name;
}

const std::vector<std::pair<QString, std::optional<Shortcut>>>& withDefaults() {
    // Alt+letter opens application menus and moves by words in terminals: the
    // file-manager hotkeys wait until the user records one.
    static const std::vector<std::pair<QString, std::optional<Shortcut>>> names{
        {kLaunch, Shortcut{KeyEvent::Space, KeyEvent::Control}},
        {kSelectedFiles, std::nullopt},
        {kFinderWindows, std::nullopt},
    };
    return names;
}

bool isName(const QString& text) {
    // Compares against the three constants only.
    return text == kLaunch || text == kSelectedFiles || text == kFinderWindows;
}

} // namespace HotkeyNames
