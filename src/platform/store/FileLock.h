#pragma once

#include <QString>

// An exclusive lock on a file (flock), held from construction until destruction. One
// beside each database marks the process that may write, move or delete it: another
// process, or another holder in this one, sees it taken and must only read.
class FileLock {
public:
    // Creates the lock file when missing; never waits for the lock.
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // Someone else holds it (as opposed to the file not being creatable at all).
    bool isTakenElsewhere() const { return m_takenElsewhere; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_takenElsewhere = false;
};
