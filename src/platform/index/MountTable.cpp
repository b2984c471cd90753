/*
 * Builds a map from mount point to file system type out of mountinfo text, then answers whether a
 * path is, or lies below, a network or FUSE mount. A later line for the same mount point replaces
 * an earlier one. Lookups compare whole paths, so a path must be spelled as mountinfo spells it
 * after unescaping.
 */
#include "platform/index/MountTable.h"

#include <QFile>
#include <QList>
#include <array>

namespace {
// mountinfo writes space, tab, newline and backslash as octal escapes ("\040").
QByteArray unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A backslash followed by three valid octal digits becomes one byte: "\040" gives 32, a
        // space; anything else is copied as it is.
        if (c == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}
} // namespace

MountTable MountTable::read(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty table, in which no path is a mount point or pruned.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

MountTable MountTable::parse(const QByteArray& mountinfo) {
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    MountTable table;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // In the example the mount point is field 4, and the type follows the first "-" field
        // (ext3); lines without these, such as the empty one after the last newline, are skipped.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size())
            continue;
        table.m_typeByPath.insert(unescape(fields[4]), fields[dash + 1]);
    }
    return table;
}

bool MountTable::isPrunedType(const QByteArray& type) {
    static const std::array<const char*, 21> kNetwork{
        "nfs",   "nfs4",      "cifs",  "smb3",      "smbfs",  "9p",   "afs",
        "ceph",  "sshfs",     "davfs", "ncpfs",     "lustre", "gfs",  "gfs2",
        "ocfs2", "glusterfs", "coda",  "curlftpfs", "ftpfs",  "shfs", "vboxsf"};
    // fuseblk (NTFS and the like on a local disk) is left in: it is where such disks
    // keep their files.
    if (type == "fuse" || type.startsWith("fuse."))
        return true;
    for (const char* name : kNetwork)
        if (type == name)
            return true;
    return false;
}

bool MountTable::isPruned(const QByteArray& path) const {
    const auto found = m_typeByPath.constFind(path);
    return found != m_typeByPath.cend() && isPrunedType(found.value());
}

QByteArray MountTable::prunedMountAbove(const QByteArray& path) const {
    QByteArray at = path;
    while (!at.isEmpty()) {
        if (isPruned(at))
            return at;
        if (at == "/")
            break;
        const qsizetype slash = at.lastIndexOf('/');
        // Walks up one component at a time, "/mnt/nas/docs" to "/mnt/nas", "/mnt" and then "/" (a
        // slash at index 0 keeps one byte), after which the loop ends.
        at.truncate(slash <= 0 ? 1 : slash);
    }
    return {};
}
