#pragma once

#include "platform/index/MetadataQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

// Includes or excludes a folder and everything under it. Two rules are equal when
// their paths are equal as texts; `isIncluded` takes no part in equality.
struct PathRule {
    QString path;
    bool isIncluded = true;

    bool operator==(const PathRule& other) const { return path == other.path; }
};

inline size_t qHash(const PathRule& rule, size_t seed = 0) {
    return qHash(rule.path, seed);
}

using PathRules = QList<PathRule>;

// The scope text that stands for the whole computer.
inline const QString& kLocalComputerScope = kMetadataQueryLocalComputerScope;

// The five default rules, "~" expanded.
const PathRules& defaultPathRules();
// Ascending by path in the file manager's order; stable.
PathRules sortPathRules(const PathRules& rules);
// The rules, in list order, whose path strictly contains `path`.
PathRules ancestorRules(const PathRules& rules, const QString& path);

struct SearchScopes {
    QStringList queryScopes;
    PathRules appliedFilters;
};
// The folders to search and the rules that filter what is found there.
SearchScopes computeSearchScopes(const PathRules& rules);
