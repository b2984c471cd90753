#pragma once

#include "core/File.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <optional>

// The program's one bridge to the desktop's file manager: the items selected in it, the
// folders of its open windows, and closing those windows. Every call blocks until the
// file manager has answered; failures are printed and give an empty result.
class FinderManager {
public:
    // Returns the paths of the file manager's selection.
    static const QString GET_SELECTED_FILES_SCRIPT;
    // Closes every window of the file manager.
    static const QString CLOSE_ALL_WINDOWS_SCRIPT;

    explicit FinderManager(QDBusConnection bus = QDBusConnection::sessionBus());
    FinderManager(const FinderManager&) = delete;
    FinderManager& operator=(const FinderManager&) = delete;

    // The one instance, on the session bus, made on first use.
    static FinderManager& shared();

    // The file manager's selection, in its order.
    FileList getSelectedFiles() const;
    // The folders shown in the open windows, each once.
    FileList getFinderWindows() const;
    // Closes the first window showing exactly `folderPath`; nothing when none does.
    void closeFinderWindow(const QString& folderPath) const;
    void closeAllFinderWindows() const;
    // One File per readable path; a path given twice counts once, first place kept.
    FileList filesFromPaths(const QStringList& paths) const;
    // Why the last read of the selection or of the windows failed, in words for the user;
    // none when it succeeded.
    const std::optional<QString>& lastError() const { return m_lastError; }

private:
    void fail(const QString& printed, const QString& message) const;

    QDBusConnection m_bus;
    mutable std::optional<QString> m_lastError;
};

// How views reach the single FinderManager.
FinderManager& finderManager();
