#pragma once

#include <QObject>

// Whether the program may read everything it is asked to search. Starts out as the
// delegate says (not granted); the access rows test the grant and store the answer here.
class FileAccessManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess WRITE setHasFullDiskAccess NOTIFY
                   hasFullDiskAccessChanged)
public:
    explicit FileAccessManager(bool hasFullDiskAccess = false, QObject* parent = nullptr);

    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    void setHasFullDiskAccess(bool granted);

signals:
    void hasFullDiskAccessChanged(bool granted);

private:
    bool m_hasFullDiskAccess;
};
