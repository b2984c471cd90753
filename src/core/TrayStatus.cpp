/*
 * Holds the one program-wide tray-missing flag, signals when it flips, and supplies the advice
 * shown when there is no tray.
 */
#include "core/TrayStatus.h"

#include "platform/Installed.h"

TrayStatus& TrayStatus::shared() {
    return Installed<TrayStatus>::instance();
}

void TrayStatus::setMissing(bool missing) {
    // Repeating the current value emits nothing, so repeated looks that agree do not re-run
    // listeners.
    if (m_missing == missing)
        return;
    m_missing = missing;
    emit changed();
}

QString TrayStatus::missingText() {
    return QStringLiteral("No tray is available on this desktop. To quit Brindlequay, run "
                          "\"brindlequay --quit\" or choose \"Quit\" on its icon in the "
                          "desktop's application launcher.");
}
