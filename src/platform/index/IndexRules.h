#pragma once

#include "platform/index/FileIndex.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>

class MountTable;

// The path rules as the crawl applies them: absolute, clean, the first rule for a path
// winning, and the folders that are crawled on their own.
struct IndexRules {
    QList<QPair<QByteArray, bool>> rules; // path, included
    QList<QByteArray> roots;
    QSet<QByteArray> excluded, included;
    QByteArray key; // names the rules in the saved index

    static IndexRules plan(const QList<IndexRule>& rules, const MountTable& mounts);

    // The index of the rule that governs `path` (the deepest that contains it), or -1;
    // `strict` leaves out a rule for `path` itself.
    int governing(const QByteArray& path, bool strict) const;
    // Whether an entry found on disk at `childPath` belongs in the index.
    bool admits(const QByteArray& childPath, const char* name, bool isDir,
                const MountTable& mounts) const;
};

// True when `inner` is `outer` or lies under it.
bool pathContains(const QByteArray& outer, const QByteArray& inner);
