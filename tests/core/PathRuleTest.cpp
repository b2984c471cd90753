/*
 * Tests how path rules, each a path with an include or exclude flag, become search scopes and
 * filters, and how they compare, hash, sort and find ancestors. The local describe helper turns
 * each rule into a "+" or "-" prefixed path, so every expectation is a readable string list.
 * scopes_data feeds one row per case into scopes, which compares the computed queryScopes and
 * appliedFilters with the row. The other tests each check one helper directly.
 */
#include "core/PathRule.h"
#include "core/PathHelpers.h"

#include <QTest>

Q_DECLARE_METATYPE(PathRules)

namespace {
// in and out build an included and an excluded rule, keeping the tables short.
PathRule in(const QString& p) {
    return {p, true};
}
PathRule out(const QString& p) {
    return {p, false};
}
// Keeps rule order, so comparisons also check the order computeSearchScopes and sortPathRules
// produce; in("/a") and out("/b") give {"+/a", "-/b"}.
QStringList describe(const PathRules& rules) {
    QStringList s;
    for (const PathRule& r : rules)
        s << (r.isIncluded ? "+" : "-") + r.path;
    return s;
}
} // namespace

class PathRuleTest : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void scopes_data();
    void scopes();
    void equalityIgnoresInclusion();
    void sortFollowsFileManagerOrder();
    void ancestors();
};

void PathRuleTest::defaults() {
    // The default is a single included home folder, which becomes the only scope and needs no
    // filters.
    const QString h = homeDirectoryPath();
    QCOMPARE(describe(defaultPathRules()), QStringList{"+" + h});
    const SearchScopes s = computeSearchScopes(defaultPathRules());
    QCOMPARE(s.queryScopes, QStringList{h});
    QVERIFY(s.appliedFilters.isEmpty());
}

// Each row lists the rules, the expected query scopes, and the expected filters in describe form.
void PathRuleTest::scopes_data() {
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QStringList>("scopes");
    QTest::addColumn<QStringList>("filters");
    QTest::newRow("empty") << PathRules{} << QStringList{} << QStringList{};
    // An included root is reported as kLocalComputerScope, not "/". /usr and /home add nothing
    // because they lie under it, and /proc stays as a filter.
    QTest::newRow("included root") << PathRules{in("/"), out("/proc"), in("/usr"), in("/home")}
                                   << QStringList{kLocalComputerScope} << QStringList{"-/proc"};
    // With the root excluded there is no scope, so both rules travel as filters.
    QTest::newRow("excluded root")
        << PathRules{out("/"), in("/data")} << QStringList{} << QStringList{"-/", "+/data"};
    QTest::newRow("lone excluded folder")
        << PathRules{in("/a"), out("/b")} << QStringList{"/a"} << QStringList{"-/b"};
    QTest::newRow("included under included adds nothing")
        << PathRules{in("/a"), in("/a/b")} << QStringList{"/a"} << QStringList{};
    // Order matters: /a/b comes first, so it is kept as a scope of its own even though /a follows.
    QTest::newRow("child before ancestor: both scopes")
        << PathRules{in("/a/b"), in("/a")} << QStringList{"/a/b", "/a"} << QStringList{};
    QTest::newRow("included inside excluded, no scope covers it")
        << PathRules{out("/x"), in("/x/y")} << QStringList{} << QStringList{"-/x", "+/x/y"};
    // Traced: /a is the scope. /a/b flips to excluded, /a/b/c back to included and /a/b/c/d to
    // excluded, so each is a filter. /a/b/e is excluded under the already excluded /a/b, so it
    // adds nothing.
    QTest::newRow("nearest ancestor decides")
        << PathRules{in("/a"), out("/a/b"), in("/a/b/c"), out("/a/b/c/d"), out("/a/b/e")}
        << QStringList{"/a"} << QStringList{"-/a/b", "+/a/b/c", "-/a/b/c/d"};
    // "~/Library" counts as inside "~", yet both stay unexpanded in the results.
    QTest::newRow("tilde rules expand for containment")
        << PathRules{in("~"), out("~/Library")} << QStringList{"~"} << QStringList{"-~/Library"};
    // /Library only shares a prefix with /Lib, so it is not inside it and gets its own scope.
    QTest::newRow("sibling with prefix name is not inside")
        << PathRules{out("/Lib"), in("/Library")} << QStringList{"/Library"}
        << QStringList{"-/Lib"};
}

void PathRuleTest::scopes() {
    QFETCH(PathRules, rules);
    QFETCH(QStringList, scopes);
    QFETCH(QStringList, filters);
    const SearchScopes s = computeSearchScopes(rules);
    QCOMPARE(s.queryScopes, scopes);
    QCOMPARE(describe(s.appliedFilters), filters);
}

void PathRuleTest::equalityIgnoresInclusion() {
    // Equality and hash look at the path only. A trailing slash makes a different rule.
    QVERIFY(in("/a") == out("/a"));
    QVERIFY(!(in("/a") == in("/a/")));
    QCOMPARE(qHash(in("/a")), qHash(out("/a")));
}

void PathRuleTest::sortFollowsFileManagerOrder() {
    // The expected order puts 9 before 10, compares letters without regard to case (/Data/B comes
    // after /data/A), and keeps ties as listed.
    const PathRules sorted = sortPathRules({in("/data/10"), in("/data/9"), out("/Data/B"),
                                            in("/data/a"), out("/data/9"), in("/data/A")});
    QCOMPARE(describe(sorted), (QStringList{"+/data/9", "-/data/9", "+/data/10", "+/data/a",
                                            "+/data/A", "-/Data/B"}));
}

void PathRuleTest::ancestors() {
    const PathRules rules{in("/a"), out("/a/b"), in("/a/b/c"), in("/z")};
    // Ancestors come shallowest first. A rule on the path itself is not its own ancestor, so
    // "/a/b" yields only +/a, and an unrelated path yields none.
    QCOMPARE(describe(ancestorRules(rules, "/a/b/c/file")),
             (QStringList{"+/a", "-/a/b", "+/a/b/c"}));
    QCOMPARE(describe(ancestorRules(rules, "/a/b")), QStringList{"+/a"});
    QVERIFY(ancestorRules(rules, "/y").isEmpty());
}

QTEST_GUILESS_MAIN(PathRuleTest)
#include "PathRuleTest.moc"
