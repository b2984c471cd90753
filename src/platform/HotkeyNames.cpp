/*
 * Defines the program's three hotkey names and registers them, with their default shortcuts, in
 * the shared hotkey service. Every accessor calls `registerAll` before returning its name, so
 * whichever code reads a name first creates all three; `isName` only compares text.
 */
#include "platform/HotkeyNames.h"

#include "platform/GlobalHotkeyService.h"
#include "platform/KeyEvent.h"

namespace HotkeyNames {

namespace {

const QString kLaunch = QStringLiteral("launchBrindlequay");
const QString kSelectedFiles = QStringLiteral("loadSelectedFilesFromFinder");
const QString kFinderWindows = QStringLiteral("browseFinderWindows");

const QString& created(const QString& name) {
    // Registering before handing out a name means no name can reach the service unregistered.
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

void registerAll() {
    // A function-local static is initialised only once, and C++ makes that thread-safe, so the
    // lambda runs only on the first call.
    static const bool done = [] {
        GlobalHotkeyService& service = GlobalHotkeyService::shared();
        // A stored shortcut still wins over these defaults; they apply only where nothing readable
        // is stored.
        service.registerName(kLaunch, Shortcut{KeyEvent::Space, KeyEvent::Control});
        service.registerName(kSelectedFiles, Shortcut{KeyEvent::S, KeyEvent::Option});
        service.registerName(kFinderWindows, Shortcut{KeyEvent::F, KeyEvent::Option});
        return true;
    }();
    Q_UNUSED(done);
}

bool isName(const QString& text) {
    return text == kLaunch || text == kSelectedFiles || text == kFinderWindows;
}

} // namespace HotkeyNames
