/*
 * Exercises the search-filter editor, which edits an ordered list of included and excluded folder
 * rules held by AppSettings. Each test starts from a freshly shown view over the five nested
 * rules. It drives the view as a user would, through checkbox clicks, the add and remove buttons,
 * the Delete key and the reset menu. It then compares the stored rules, the list rows and any
 * warning shown. Rules are written in a short text form: rules() turns that into PathRules and
 * written() turns them back, so expectations read like the list on screen. The last test joins the
 * editor to a real index to see an added folder crawled.
 */
#include "settings/SearchFilterView.h"

#include "core/AppSettings.h"
#include "core/FileSearchService.h"
#include "core/PathHelpers.h"
#include "platform/IndexFixture.h"
#include "platform/store/UserDefaults.h"
#include "settings/PathRuleRow.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

// Rules written as "path+" (included) or "path-", "~" standing for the home folder.
PathRules rules(const QStringList& written) {
    // The final character is only the flag. chopped(1) drops it, and any character but "+" makes
    // the rule excluded, so "~/Library-" becomes the expanded home path plus "/Library", marked
    // excluded.
    PathRules out;
    for (const QString& text : written)
        out << PathRule{expandTilde(text.chopped(1)), text.endsWith(u'+')};
    return out;
}

// Inverse of rules(). Each stored path goes through displayPath, so a path under home comes back
// with "~", and the flag is appended as "+" or "-".
QStringList written(const PathRules& stored) {
    QStringList out;
    for (const PathRule& rule : stored)
        out << PathRuleRow::displayPath(rule.path) + (rule.isIncluded ? u'+' : u'-');
    return out;
}

// Five rules with nested inclusions and exclusions, for the editor's checks.
const QStringList kNested{"/Applications+", "~+", "~/Library-", "~/Library/CloudStorage+",
                          "~/Library/Mobile Documents+"};

} // namespace

// Every test slot runs between init() and cleanup(), so each one sees a new AppSettings and a new
// shown view over it.
class SearchFilterViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<SearchFilterView> view;

    // Finds a rule's index in the stored list by its shown path, or -1 when none matches. The
    // tests also use that index as the list row, which holds while the rows mirror the stored
    // order; the row-by-row check in changesAreCheckedBeforeTheyAreStored relies on this.
    int rowOf(const QString& shownPath) const {
        const PathRules stored = settings->pathRules();
        for (int i = 0; i < stored.size(); ++i)
            if (PathRuleRow::displayPath(stored[i].path) == shownPath)
                return i;
        return -1;
    }

    // A click on the row's checkbox, where the user clicks.
    void clickCheckbox(int row) {
        // The check indicator's rectangle comes from the style, given the row's visual rectangle
        // with HasCheckIndicator set, so the click lands on the box itself rather than elsewhere
        // in the row.
        QListView* list = view->listView();
        const QModelIndex index = list->model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // An item view receives mouse events on its viewport, which is also the coordinate space
        // visualRect uses.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }

    // Expects a warning with a single OK button carrying the reject role, and expects pressing it
    // to take the view out of its alert state.
    void dismissAlert() {
        QVERIFY(view->alert());
        QCOMPARE(view->alert()->windowTitle(), QStringLiteral("Warning"));
        QCOMPARE(view->alert()->buttons().size(), 1);
        QAbstractButton* ok = view->alert()->buttons().first();
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(view->alert()->buttonRole(ok), QMessageBox::RejectRole);
        ok->click();
        QVERIFY(!view->showingAlert());
    }

private slots:
    // The stored record is removed before AppSettings is built, so rules from an earlier run
    // cannot leak in. The window is sized and waited on until exposed because checkbox and tooltip
    // positions come from on-screen geometry.
    void init() {
        UserDefaults::standard().remove(QStringLiteral("searchFiltersSettings"));
        settings = std::make_unique<AppSettings>();
        settings->setPathRules(rules(kNested));
        view = std::make_unique<SearchFilterView>(*settings);
        view->resize(500, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    // Only the view is released here; the next init() replaces settings when it builds a new view.
    void cleanup() { view.reset(); }

    // The edge cases of the editor over the default rules and over the full-disk rules.
    void changesAreCheckedBeforeTheyAreStored_data() {
        // Each row gives the stored rules before, one action on one shown path, the expected
        // warning text (empty for none) and the expected rules afterwards. The afterwards rules
        // equal the before rules whenever a warning is expected.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("action"); // exclude, include, remove, add
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QStringList>("after");

        // /Applications has no rule above it, so excluding it is refused with kOnlySubFolders.
        QTest::newRow("exclude a rule inside no other")
            << kNested << "exclude"
            << "/Applications" << SearchFilterView::kOnlySubFolders << kNested;
        // CloudStorage sits under the excluded ~/Library, and excluding it goes through without a
        // warning.
        QTest::newRow("exclude inside an excluded rule")
            << kNested << "exclude"
            << "~/Library/CloudStorage"
            << ""
            << QStringList{"/Applications+", "~+", "~/Library-", "~/Library/CloudStorage-",
                           "~/Library/Mobile Documents+"};
        QTest::newRow("include needs no check")
            << kNested << "include"
            << "~/Library"
            << ""
            << QStringList{"/Applications+", "~+", "~/Library+", "~/Library/CloudStorage+",
                           "~/Library/Mobile Documents+"};
        // ~ has ~/Library, an excluded rule, as a direct sub-rule, so removing ~ is refused with
        // kSubFoldersExcluded.
        QTest::newRow("remove with an excluded direct sub-rule")
            << kNested << "remove"
            << "~" << SearchFilterView::kSubFoldersExcluded << kNested;
        // Removing ~/Library is allowed even though both of its sub-rules are included.
        QTest::newRow("remove an excluded rule")
            << kNested << "remove"
            << "~/Library"
            << ""
            << QStringList{"/Applications+", "~+", "~/Library/CloudStorage+",
                           "~/Library/Mobile Documents+"};
        QTest::newRow("remove a rule without sub-rules")
            << kNested << "remove"
            << "/Applications"
            << ""
            << QStringList{"~+", "~/Library-", "~/Library/CloudStorage+",
                           "~/Library/Mobile Documents+"};
        // A path already stored, compared after ~ expansion, is refused with kAlreadyInList.
        QTest::newRow("add a stored folder") << kNested << "add"
                                             << "~" << SearchFilterView::kAlreadyInList << kNested;
        // Paths are compared as plain strings, so a trailing slash makes a different rule. The
        // expected list places the new rule before the stored one, in path order rather than at
        // the end.
        QTest::newRow("add differs by a trailing slash")
            << QStringList{"/srv/data/+"} << "add"
            << "/srv/data"
            << "" << QStringList{"/srv/data+", "/srv/data/+"};
        // Case counts too: "/srv/data" is stored beside "/srv/Data" and listed after it.
        QTest::newRow("add differs by case") << QStringList{"/srv/Data+"} << "add"
                                             << "/srv/data"
                                             << "" << QStringList{"/srv/Data+", "/srv/data+"};
        // A chosen folder of this shape is refused with kPortalFolder.
        QTest::newRow("add a portal folder")
            << kNested << "add"
            << "/run/user/1000/doc/3f2a1b/Photos" << SearchFilterView::kPortalFolder << kNested;

        // The full-disk preset: a single included rule for the root.
        const QStringList fullDisk{"/+"};
        // Excluding or removing the sole included rule would leave no included rule, so both
        // actions are refused with kOneMustBeIncluded.
        QTest::newRow("exclude the only included rule")
            << fullDisk << "exclude"
            << "/" << SearchFilterView::kOneMustBeIncluded << fullDisk;
        QTest::newRow("remove the only included rule")
            << fullDisk << "remove"
            << "/" << SearchFilterView::kOneMustBeIncluded << fullDisk;
        // With / stored, a folder under it is added as its own included rule.
        QTest::newRow("add under the whole disk") << fullDisk << "add"
                                                  << "~/Downloads"
                                                  << "" << QStringList{"/+", "~/Downloads+"};
        // ~/Downloads has / above it, so excluding it passes, unlike /Applications in the nested
        // set.
        QTest::newRow("exclude under the whole disk")
            << QStringList{"/+", "~/Downloads+"} << "exclude"
            << "~/Downloads"
            << "" << QStringList{"/+", "~/Downloads-"};
        // Removing / here breaks two checks at once: it has an excluded direct sub-rule, and it is
        // the last included rule. The expected kSubFoldersExcluded fixes which check runs first.
        QTest::newRow("sub-rule check comes first")
            << QStringList{"/+", "~/Library-"} << "remove"
            << "/" << SearchFilterView::kSubFoldersExcluded << QStringList{"/+", "~/Library-"};
    }
    void changesAreCheckedBeforeTheyAreStored() {
        QFETCH(QStringList, before);
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QString, alert);
        QFETCH(QStringList, after);
        // Replacing the rules after the view exists also checks that the list follows a change
        // made outside it.
        settings->setPathRules(rules(before));

        if (action == QLatin1String("add")) {
            // The stub returns the row's path instead of opening a dialog; it is captured by
            // reference and runs during click().
            view->setFolderChooser([&](QWidget*) { return expandTilde(path); });
            view->addButton()->click();
        } else if (action == QLatin1String("remove")) {
            // Remove acts on the current row, which is found by its shown path.
            view->listView()->setCurrentIndex(view->listView()->model()->index(rowOf(path), 0));
            QVERIFY(view->removeButton()->isEnabled());
            view->removeButton()->click();
        } else {
            const int row = rowOf(path);
            // A checkbox click flips the flag, so an exclude row must start from an included rule
            // and an include row from an excluded one.
            QCOMPARE(settings->pathRules()[row].isIncluded, action == QLatin1String("exclude"));
            clickCheckbox(row);
            QApplication::processEvents(); // the click's request is queued
        }

        QCOMPARE(view->showingAlert(), !alert.isEmpty());
        QCOMPARE(written(settings->pathRules()), after);
        if (!alert.isEmpty()) {
            QCOMPARE(view->alertMessage(), alert);
            dismissAlert();
        }
        // The rows show the stored flags: a refused change has put its checkbox back.
        const QAbstractItemModel* model = view->listView()->model();
        QCOMPARE(model->rowCount(), after.size());
        // Row i's check state must match the flag of rule i in the expected list.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(model->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked,
                     after[i].endsWith(u'+'));
        // After a successful add the new rule is selected. The current row is looked up again by
        // shown path because the rule need not land at the end.
        if (action == QLatin1String("add") && alert.isEmpty()) {
            QVERIFY(view->selectedRule());
            QCOMPARE(view->selectedRule()->path, expandTilde(path));
            QCOMPARE(view->listView()->currentIndex().row(),
                     rowOf(PathRuleRow::displayPath(expandTilde(path))));
        }
    }

    // The "+" button's folder chooser starts in the home folder, not in the folder the
    // program happens to run in.
    void folderChooserOpensInHome() {
        // The test only proves something when the working directory differs from home.
        QVERIFY(QDir::currentPath() != homeDirectoryPath());
        QString shown;
        // click() blocks in the dialog's own event loop, so this zero-delay timer runs inside it:
        // it reads the dialog's starting directory and rejects the dialog.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        view->addButton()->click();
        QCOMPARE(shown, homeDirectoryPath());
        // A rejected chooser adds no rule.
        QCOMPARE(written(settings->pathRules()), kNested);
    }

    void removingBothIncludedRulesAtOnceRemovesNothing() {
        settings->setPathRules(rules({"/data+", "/srv+", "/tmp/x-"}));
        // Removing rows 0 and 1 together would leave only the excluded /tmp/x, so the whole
        // request is refused rather than carried out in part.
        view->deleteRules({0, 1});
        QCOMPARE(view->alertMessage(), SearchFilterView::kOneMustBeIncluded);
        QCOMPARE(written(settings->pathRules()), (QStringList{"/data+", "/srv+", "/tmp/x-"}));
        dismissAlert();
        // Row 1 is /srv. Here /srv goes while offset 7 is passed over, and /data remains as the
        // included rule.
        view->deleteRules({1, 7}); // an offset past the list names no rule
        QCOMPARE(written(settings->pathRules()), (QStringList{"/data+", "/tmp/x-"}));
    }

    // "~/Library/CloudStorage" lies under "~", but "~/Library" stands between them.
    void directSubRulesSkipRulesBetween() {
        const PathRules stored = settings->pathRules();
        // From home only ~/Library is returned. From ~/Library both of its children are returned,
        // in stored order, and /Applications has none.
        const QStringList direct = written(view->directSubRules(stored, homeDirectoryPath()));
        QCOMPARE(direct, QStringList{"~/Library-"});
        QCOMPARE(written(view->directSubRules(stored, expandTilde("~/Library"))),
                 (QStringList{"~/Library/CloudStorage+", "~/Library/Mobile Documents+"}));
        QVERIFY(view->directSubRules(stored, "/Applications").isEmpty());
    }

    void resetsStoreThePresets() {
        settings->setPathRules(rules({"/srv+"}));
        // Each preset replaces the whole list, whatever was stored before.
        view->resetToFullDisk();
        QCOMPARE(written(settings->pathRules()), QStringList{"/+"});
        view->resetToDefault();
        QCOMPARE(written(settings->pathRules()), QStringList{"~+"});
        QCOMPARE(view->listView()->model()->rowCount(), 1);
        const QModelIndex row = view->listView()->model()->index(0, 0);
        // The row's PathRole holds the full path; the "~" form comes only from displayPath.
        QCOMPARE(PathRuleRow::displayPath(row.data(PathRuleRow::PathRole).toString()),
                 QStringLiteral("~"));
        // The reset button's menu offers exactly the two presets, with the default first.
        QCOMPARE(view->resetButton()->menu()->actions().size(), 2);
        QCOMPARE(view->resetButton()->menu()->actions()[0]->text(),
                 QStringLiteral("Brindlequay Default"));
        QCOMPARE(view->resetButton()->menu()->actions()[1]->text(),
                 QStringLiteral("Full Disk Search"));
    }

    // The selection follows its rule by path: a toggled row stays selected, a removed
    // one leaves nothing selected and the remove button off.
    void selectionFollowsItsRuleByPath() {
        // Nothing is selected right after init(), so the remove button starts disabled.
        QVERIFY(!view->removeButton()->isEnabled());
        const int cloud = rowOf("~/Library/CloudStorage");
        view->listView()->setCurrentIndex(view->listView()->model()->index(cloud, 0));
        QVERIFY(view->removeButton()->isEnabled());
        // CloudStorage lies under the excluded ~/Library, so the exclusion is accepted and the row
        // index stays the same.
        clickCheckbox(cloud);
        QApplication::processEvents();
        QVERIFY(!settings->pathRules()[cloud].isIncluded);
        QCOMPARE(view->listView()->currentIndex().row(), cloud);
        QVERIFY(view->selectedRule() && !view->selectedRule()->isIncluded);

        // deleteRules takes row offsets directly, without going through the button.
        view->deleteRules({cloud});
        QCOMPARE(rowOf("~/Library/CloudStorage"), -1);
        QVERIFY(!view->selectedRule());
        QVERIFY(!view->removeButton()->isEnabled());
        QVERIFY(!view->listView()->selectionModel()->hasSelection());
    }

    // Hovering a row's status symbol says what it means.
    void statusSymbolTellsIncludedOrExcluded() {
        QListView* list = view->listView();
        for (const auto& [row, text] :
             {std::pair{rowOf("~"), QStringLiteral("Included")},
              std::pair{rowOf("~/Library"), QStringLiteral("Excluded")}}) {
            const QModelIndex index = list->model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.rect = list->visualRect(index);
            // Both the check indicator and the decoration are declared, with the symbol's size, so
            // the style computes the decoration rectangle where the status symbol sits.
            option.features |=
                QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
            option.decorationSize = QSize(PathRuleRow::kSymbolSize, PathRuleRow::kSymbolSize);
            const QRect symbol =
                list->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, list);
            // A ToolTip help event at the symbol's centre is what hovering produces; sent straight
            // to the viewport, it needs no real mouse.
            QHelpEvent help(QEvent::ToolTip, symbol.center(),
                            list->viewport()->mapToGlobal(symbol.center()));
            QApplication::sendEvent(list->viewport(), &help);
            // QTRY_COMPARE polls because the tooltip may appear after the event returns. hideText
            // then clears it so the next row cannot pass on stale text.
            QTRY_COMPARE(QToolTip::text(), text);
            QToolTip::hideText();
        }
    }

    void deleteKeyRemovesTheSelectedRule() {
        // Row 0 of the nested rules is /Applications, which has no sub-rules, so removing it meets
        // no check.
        view->listView()->setCurrentIndex(view->listView()->model()->index(0, 0));
        QTest::keyClick(view->listView(), Qt::Key_Delete);
        QCOMPARE(rowOf("/Applications"), -1);
    }

    void homeIsShownAsTildeOnlyAtAComponentBoundary_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        const QString home = homeDirectoryPath();
        QTest::newRow("home") << home << "~";
        QTest::newRow("inside") << home + "/Library"
                                << "~/Library";
        // Home followed by "ice" shares the text prefix but names a different folder, so it keeps
        // its full path.
        QTest::newRow("sibling sharing the prefix") << home + "ice/x" << home + "ice/x";
        QTest::newRow("elsewhere") << "/Applications"
                                   << "/Applications";
    }
    void homeIsShownAsTildeOnlyAtAComponentBoundary() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(PathRuleRow::displayPath(path), shown);
    }

    // A changed rule set reaches the index at once: a folder added in the editor is
    // crawled and found.
    void addedFolderIsIndexed() {
        IndexFixture fixture;
        fixture.make("first/alpha.txt");
        fixture.make("second/bravo.txt");
        // Only "first" is a rule and only "first" is opened in the index, so "bravo" is not found
        // before the change.
        settings->setPathRules(rules({fixture.at("first") + "+"}));
        fixture.open({{fixture.at("first"), true}});
        FileSearchService service(fixture.index.get());
        QCOMPARE(fixture.search("bravo"), QStringList());

        // The spy is attached before the add so that a crawl finishing quickly is still counted;
        // wait allows up to 20 seconds.
        QSignalSpy crawled(fixture.index.get(), &FileIndex::crawlFinished);
        view->setFolderChooser([&](QWidget*) { return fixture.at("second"); });
        // addRule runs the stubbed chooser directly, without the button.
        view->addRule();
        QVERIFY(crawled.wait(20000));
        QCOMPARE(fixture.search("bravo"), QStringList{"second/bravo.txt"});
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot. The moc
// include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SearchFilterViewTest)
#include "SearchFilterViewTest.moc"
