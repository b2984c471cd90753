#pragma once

#include <QString>

// The names posted on NotificationCenter::defaultCenter() between the panel, the
// hotkeys and the screens. Each is defined once, here.
namespace NotificationNames {
inline const QString floatingPanelDidBecomeKey =
    QStringLiteral("FloatingPanelDidBecomeKeyNotification");
inline const QString floatingPanelDidResignKey =
    QStringLiteral("FloatingPanelDidResignKeyNotification");
inline const QString selectedFilesFromFinder =
    QStringLiteral("SelectedFilesFromFinderNotification");
inline const QString browseFinderWindows = QStringLiteral("BrowseFinderWindowsNotification");
inline const QString searchBoxArrowUpKeyEvent = QStringLiteral("SearchBoxArrowUpKeyEvent");
} // namespace NotificationNames
