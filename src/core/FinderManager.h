#pragma once

#include "core/File.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>

// The program's one bridge to the desktop's file manager: the items selected in it, the
// folders of its open windows, and closing those windows. Every call is asynchronous: its
// task ends once the file manager has answered or, after at most a few seconds, given up
// (failures are printed and give an empty result). The paths it names are read on the
// listing threads. Main thread only; the manager must outlive the tasks.
class FinderManager {
public:
    // Returns the paths of the file manager's selection.
    static const QString GET_SELECTED_FILES_SCRIPT;
    // Closes every window of the file manager.
    static const QString CLOSE_ALL_WINDOWS_SCRIPT;

    explicit FinderManager(QDBusConnection bus = QDBusConnection::sessionBus());
    FinderManager(const FinderManager&) = delete;
    FinderManager& operator=(const FinderManager&) = delete;

    // The one instance, the application delegate's.
    static FinderManager& shared();

    // The file manager's selection, in its order.
    QCoro::Task<FileList> getSelectedFiles() const;
    // The folders shown in the open windows, each once.
    QCoro::Task<FileList> getFinderWindows() const;
    // Closes the first window showing exactly `folderPath`; nothing when none does.
    QCoro::Task<> closeFinderWindow(QString folderPath) const;
    QCoro::Task<> closeAllFinderWindows() const;
    // One File per readable path; a path given twice counts once, first place kept.
    // Reads the disk: callable from any thread.
    static FileList filesFromPaths(const QStringList& paths);
    // Why the last read of the selection or of the windows failed, in words for the user;
    // none when it succeeded or is still under way.
    const std::optional<QString>& lastError() const { return m_lastError; }

private:
    void fail(const QString& printed, const QString& message) const;

    QDBusConnection m_bus;
    mutable std::optional<QString> m_lastError;
};

// How views reach the single FinderManager.
FinderManager& finderManager();
