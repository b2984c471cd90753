/*
 * Pushes the stored path rules, with "~" expanded, into the file index once on construction and
 * again whenever the search filter settings change.
 */
#include "core/IndexRulesSync.h"

#include "core/PathHelpers.h"
#include "platform/index/FileIndex.h"

IndexRulesSync::IndexRulesSync(FileIndex& index, QObject* parent)
    : QObject(parent), m_index(index) {
    sync();
    m_searchFiltersSettings.observe(this, [this] { sync(); });
}

void IndexRulesSync::sync() {
    QList<IndexRule> rules;
    for (const PathRule& rule : m_searchFiltersSettings.wrappedValue().pathRules)
        rules << IndexRule{expandTilde(rule.path), rule.isIncluded};
    m_index.setRules(rules);
}
