#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The mounted file systems, as /proc/self/mountinfo lists them. The crawl does not
// cross into network and FUSE file systems (a hung server would freeze it), the
// convention of updatedb.conf's PRUNEFS; a path rule that names a folder on one
// directly still indexes that folder.
class MountTable {
public:
    static MountTable read(const QString& path = QStringLiteral("/proc/self/mountinfo"));
    static MountTable parse(const QByteArray& mountinfo);

    // True for the types of network and FUSE file systems ("nfs4", "fuse.sshfs", ...).
    static bool isPrunedType(const QByteArray& type);

    bool isMountPoint(const QByteArray& path) const { return m_typeByPath.contains(path); }
    // True when `path` is where a network or FUSE file system is mounted.
    bool isPruned(const QByteArray& path) const;
    // The deepest pruned mount point that contains `path` (itself included), or empty.
    QByteArray prunedMountAbove(const QByteArray& path) const;

private:
    QHash<QByteArray, QByteArray> m_typeByPath; // the last mount on a path is the visible one
};
