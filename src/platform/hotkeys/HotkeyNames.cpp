#include "platform/hotkeys/HotkeyNames.h"

#include "platform/LaunchCommand.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/keys/KeyEvent.h"

namespace HotkeyNames {

namespace {

const QString kLaunch = QStringLiteral("launchBrindlequay");
const QString kSelectedFiles = QStringLiteral("loadSelectedFilesFromFinder");
const QString kFinderWindows = QStringLiteral("browseFinderWindows");

const QString& created(const QString& name) {
    registerAll();
    return name;
}

} // namespace

const QString& launchBrindlequay() {
    return created(kLaunch);
}
const QString& loadSelectedFilesFromFinder() {
    return created(kSelectedFiles);
}
const QString& browseFinderWindows() {
    return created(kFinderWindows);
}

QString title(const QString& name) {
    if (name == kLaunch)
        return QStringLiteral("Open Brindlequay");
    if (name == kSelectedFiles)
        return QStringLiteral("Brindlequay: Selected Files from File Manager");
    if (name == kFinderWindows)
        return QStringLiteral("Brindlequay: File Manager Windows");
    return QStringLiteral("Brindlequay: ") + name;
}

QString commandLine(const QString& name) {
    const QString program = LaunchCommand::program();
    return name == kLaunch ? program : program + QLatin1Char(' ') + name;
}

void registerAll() {
    static const bool done = [] {
        GlobalHotkeyService& service = GlobalHotkeyService::shared();
        service.registerName(kLaunch, Shortcut{KeyEvent::Space, KeyEvent::Control});
        // Alt+letter opens application menus and moves by words in terminals: the
        // file-manager hotkeys wait until the user records one.
        service.registerName(kSelectedFiles, std::nullopt);
        service.registerName(kFinderWindows, std::nullopt);
        return true;
    }();
    Q_UNUSED(done);
}

bool isName(const QString& text) {
    return text == kLaunch || text == kSelectedFiles || text == kFinderWindows;
}

} // namespace HotkeyNames
