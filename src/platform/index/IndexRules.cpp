#include "platform/index/IndexRules.h"

#include "platform/index/MountTable.h"

#include <QDir>
#include <QFile>

bool pathContains(const QByteArray& outer, const QByteArray& inner) {
    if (outer == "/")
        return inner.startsWith('/');
    return inner == outer || (inner.startsWith(outer) && inner.at(outer.size()) == '/');
}

IndexRules IndexRules::plan(const QList<IndexRule>& given, const MountTable& mounts) {
    IndexRules out;
    QSet<QByteArray> seen;
    for (const IndexRule& rule : given) {
        if (!QDir::isAbsolutePath(rule.path))
            continue;
        const QByteArray path = QFile::encodeName(QDir::cleanPath(rule.path));
        if (seen.contains(path))
            continue;
        seen.insert(path);
        out.rules.append({path, rule.included});
    }
    for (const auto& [path, isIncluded] : out.rules) {
        if (!isIncluded) {
            out.excluded.insert(path);
            continue;
        }
        out.included.insert(path);
        const int outer = out.governing(path, true);
        // A folder on a network or FUSE mount inside an indexed folder is crawled on
        // its own: the crawl from above stops at the mount.
        const QByteArray mount = mounts.prunedMountAbove(path);
        const bool beyondMount =
            outer >= 0 && !mount.isEmpty() && !pathContains(mount, out.rules[outer].first);
        if (outer < 0 || !out.rules[outer].second || beyondMount)
            out.roots.append(path);
    }
    for (const auto& [path, isIncluded] : out.rules)
        out.key += (isIncluded ? "+" : "-") + path + '\n';
    return out;
}

int IndexRules::governing(const QByteArray& path, bool strict) const {
    int best = -1;
    for (int i = 0; i < rules.size(); ++i) {
        if (strict && rules[i].first == path)
            continue;
        if (pathContains(rules[i].first, path) &&
            (best < 0 || rules[i].first.size() > rules[best].first.size()))
            best = i;
    }
    return best;
}

bool IndexRules::admits(const QByteArray& childPath, const char* name, bool isDir,
                        const MountTable& mounts) const {
    if (name[0] == '.')
        return isDir && included.contains(childPath);
    if (!isDir)
        return true;
    if (excluded.contains(childPath))
        return false;
    // Pseudo file systems are never crawled through "/"; network and FUSE mounts only
    // when a rule names them (they are roots then).
    static const QSet<QByteArray> pseudo{"/proc", "/sys", "/dev", "/run"};
    return !pseudo.contains(childPath) && !mounts.isPruned(childPath);
}
