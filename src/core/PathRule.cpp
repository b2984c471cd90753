/*
 * Turns include/exclude folder rules into a search plan: the folders to query, and the rules that
 * must still filter what is found, each judged against its nearest enclosing rule from
 * ancestorRules.
 */
#include "core/PathRule.h"

#include "core/PathHelpers.h"
#include "platform/NaturalOrder.h"

#include <QSet>
#include <algorithm>

// The home folder. Hidden folders in it (~/.cache, ~/.local, ...) stay out of the index anyway.
const PathRules& defaultPathRules() {
    static const PathRules rules{{expandTilde(QStringLiteral("~")), true}};
    return rules;
}

PathRules sortPathRules(const PathRules& rules) {
    PathRules sorted = rules;
    // Stable, so rules with the same path keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PathRule& a, const PathRule& b) {
        return naturalLess(a.path, b.path);
    });
    return sorted;
}

PathRules ancestorRules(const PathRules& rules, const QString& path) {
    PathRules out;
    for (const PathRule& rule : rules)
        if (isPathInside(path, rule.path))
            out << rule;
    return out;
}

SearchScopes computeSearchScopes(const PathRules& rules) {
    SearchScopes result;
    QSet<QString> scopePaths;

    // Only the exact text "/" counts; when it is included, the whole computer is the single scope.
    const bool rootIncluded = std::any_of(rules.begin(), rules.end(), [](const PathRule& r) {
        return r.path == u"/" && r.isIncluded;
    });
    if (rootIncluded) {
        result.queryScopes << kLocalComputerScope;
        scopePaths.insert(QStringLiteral("/"));
    } else {
        for (const PathRule& rule : rules) {
            if (!rule.isIncluded)
                continue;
            const bool insideExcluded =
                std::any_of(rules.begin(), rules.end(), [&](const PathRule& r) {
                    return !r.isIncluded && isPathInside(rule.path, r.path);
                });
            if (insideExcluded)
                continue;
            // Only scopes added earlier are checked, so an included folder listed before its own
            // parent becomes a scope as well.
            const bool insideScope =
                std::any_of(result.queryScopes.begin(), result.queryScopes.end(),
                            [&](const QString& scope) { return isPathInside(rule.path, scope); });
            if (insideScope)
                continue;
            result.queryScopes << rule.path;
            scopePaths.insert(rule.path);
        }
    }

    for (const PathRule& rule : rules) {
        const PathRules ancestors = ancestorRules(rules, rule.path);
        bool candidate = ancestors.isEmpty();
        if (!candidate) {
            // Nearest means longest path; on a tie the first listed wins.
            const PathRule* nearest = &ancestors.first();
            for (const PathRule& a : ancestors)
                if (a.path.size() > nearest->path.size())
                    nearest = &a;
            candidate = rule.isIncluded != nearest->isIncluded;
        }
        // With ~ included, ~/A excluded and ~/A/B included, the one scope is ~ and the filters are
        // ~/A and ~/A/B; ~ itself has no ancestor, but it is skipped because it is already a
        // scope.
        if (candidate && !scopePaths.contains(rule.path))
            result.appliedFilters << rule;
    }
    return result;
}
