/*
 * Edits the stored path rules as a checkable list. Each handler reads the rules from AppSettings,
 * checks the change, and either writes a whole new list or shows a warning and stores nothing. The
 * view never edits its rows directly: a stored change raises AppSettings::changed, which runs
 * reloadRows to rebuild the model and put the selection back on its rule by path. Checkbox clicks
 * go through PathRuleModel, which turns them into queued toggleRule calls. Plain Delete or
 * Backspace on the list, like the minus button, goes through removeSelectedRule to deleteRules.
 */
#include "settings/SearchFilterView.h"

#include "core/AppSettings.h"
#include "core/PathHelpers.h"
#include "settings/PathRuleRow.h"
#include "ui/Symbols.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The rows' checkboxes change nothing themselves: a click becomes a request that the
// editor checks, and the row shows the stored flag until the stored rules change.
class PathRuleModel : public QStandardItemModel {
public:
    using Request = std::function<void(const QString& path, bool current, bool wanted)>;
    // The request gets the row's path, its stored flag and the state the click asked for.
    PathRuleModel(QObject* parent, Request request)
        : QStandardItemModel(parent), m_request(std::move(request)) {}

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole)
            return QStandardItemModel::setData(index, value, role);
        // Path and flag are read now, while the index is still valid; by the time the queued call
        // runs, the model may have been cleared and rebuilt.
        const QString path = index.data(PathRuleRow::PathRole).toString();
        const bool current = index.data(PathRuleRow::IsIncludedRole).toBool();
        // Any state other than fully checked counts as a request to exclude.
        const bool wanted = value.toInt() == Qt::Checked;
        // Later, from the event loop: the request rebuilds the rows, and the view is
        // still inside its handling of this row's click.
        QMetaObject::invokeMethod(
            this, [this, path, current, wanted] { m_request(path, current, wanted); },
            Qt::QueuedConnection);
        // Returning false leaves the item's check state as it was; the box changes only once the
        // stored rules change and reloadRows rebuilds the row.
        return false;
    }

private:
    Request m_request;
};

// The default folder chooser: an empty result from the dialog means the user cancelled, and
// becomes nullopt.
std::optional<QString> chooseFolderWithDialog(QWidget* parent) {
    // The program's working folder means nothing to the user; start where their files are.
    const QString folder = QFileDialog::getExistingDirectory(parent, QString(), QDir::homePath());
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

// Counts include rules; for example, [/ included, /tmp excluded, /home included] gives 2.
int includedCount(const PathRules& rules) {
    return int(std::count_if(rules.begin(), rules.end(),
                             [](const PathRule& rule) { return rule.isIncluded; }));
}

// The icon is tinted with the palette's button-text colour at creation; the accessible name
// repeats the tooltip because the button shows only a symbol.
QToolButton* toolButton(const QString& symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, parent->palette().color(QPalette::ButtonText)));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// m_chooseFolder starts as the dialog chooser; setFolderChooser replaces it.
SearchFilterView::SearchFilterView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_chooseFolder(chooseFolderWithDialog),
      m_list(new QListView(this)),
      m_model(new PathRuleModel(this, [this](const QString& path, bool current, bool wanted) {
          toggleRule(path, current, wanted);
      })) {
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PathRuleRow(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are never edited as text; a click on the box reaches the model only as a check-state
    // setData.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover); // rows show the pointer over them
    m_list->setUniformItemSizes(true);
    // Key presses on the list pass through eventFilter first, which is where Delete and Backspace
    // become removals.
    m_list->installEventFilter(this);
    m_list->setAccessibleName(QStringLiteral("Path rules"));

    m_addButton = toolButton(QStringLiteral("plus"), QStringLiteral("Add new path rule"), this);
    m_removeButton =
        toolButton(QStringLiteral("minus"), QStringLiteral("Remove selected path rule"), this);
    m_resetButton = new QToolButton(this);
    m_resetButton->setText(QStringLiteral("Reset"));
    m_resetButton->setToolTip(QStringLiteral("Reset to default configurations"));
    m_resetButton->setAutoRaise(true);
    // A click opens the preset menu at once; the button has no action of its own.
    m_resetButton->setPopupMode(QToolButton::InstantPopup);
    m_resetButton->setFixedWidth(60);
    auto* menu = new QMenu(m_resetButton);
    connect(menu->addAction(QStringLiteral("Brindlequay Default")), &QAction::triggered, this,
            &SearchFilterView::resetToDefault);
    connect(menu->addAction(QStringLiteral("Full Disk Search")), &QAction::triggered, this,
            &SearchFilterView::resetToFullDisk);
    m_resetButton->setMenu(menu);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(m_addButton);
    toolbar->addWidget(m_removeButton);
    toolbar->addStretch(1);
    toolbar->addWidget(m_resetButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    layout->addLayout(toolbar);

    connect(m_addButton, &QToolButton::clicked, this, &SearchFilterView::addRule);
    connect(m_removeButton, &QToolButton::clicked, this, &SearchFilterView::removeSelectedRule);
    // The selection, not the current row: the list makes a row current (without
    // selecting it) when it merely takes the keyboard.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchFilterView::selectionChangedByUser);
    // Any stored change, from this view or elsewhere, reaches reloadRows; the direct call fills
    // the rows from the current rules.
    connect(&m_settings, &AppSettings::changed, this, &SearchFilterView::reloadRows);
    reloadRows();
}

// Exact string match, so paths are compared as given, with no cleaning; the first match wins.
std::optional<int> SearchFilterView::indexOfRule(const PathRules& rules, const QString& path) {
    for (int i = 0; i < rules.size(); ++i)
        if (rules[i].path == path)
            return i;
    return std::nullopt;
}

// A rule counts when it lies inside folder and no other rule lies between them. For example, with
// /home/a and /home/a/b both inside /home, /home/a/b is left out because /home/a lies between.
PathRules SearchFilterView::directSubRules(const PathRules& rules, const QString& folder) {
    PathRules direct;
    for (const PathRule& rule : rules) {
        if (!isPathInside(rule.path, folder))
            continue;
        const bool ruleBetween =
            std::any_of(rules.begin(), rules.end(), [&](const PathRule& between) {
                // The between rule must contain the candidate and itself lie inside folder.
                return isPathInside(rule.path, between.path) && isPathInside(between.path, folder);
            });
        if (!ruleBetween)
            direct << rule;
    }
    return direct;
}

bool SearchFilterView::isPortalPath(const QString& path) {
    // Matches /run/user/<digits>/doc itself or anything below it, but not a sibling such as
    // .../docs.
    static const QRegularExpression portal(QStringLiteral("^/run/user/[0-9]+/doc(/|$)"));
    return portal.match(path).hasMatch();
}

// Appends the chosen folder as an include rule and makes it the selected rule.
void SearchFilterView::addRule() {
    const std::optional<QString> chosen = m_chooseFolder(window());
    // An empty path from a replacement chooser is treated like a cancel.
    if (!chosen || chosen->isEmpty())
        return;
    // Cleaned before the portal and duplicate checks, so a chosen /home/a/ matches a stored
    // /home/a.
    QString path = QDir::cleanPath(*chosen);
    if (isPortalPath(path)) {
        showAlert(kPortalFolder);
        return;
    }
    PathRules rules = m_settings.pathRules();
    if (indexOfRule(rules, path)) {
        showAlert(kAlreadyInList);
        return;
    }
    const PathRule added{path, true};
    rules << added;
    // Set before storing so that reloadRows finds the new rule by its path and selects its row.
    m_selectedRule = added;
    m_settings.setPathRules(rules);
    reloadRows();
}

// The checks run only for exclusion; turning a rule to include is never refused here.
void SearchFilterView::toggleRule(const QString& path, bool currentIsIncluded, bool newIsIncluded) {
    const PathRules rules = m_settings.pathRules();
    const std::optional<int> index = indexOfRule(rules, path);
    // The rule may have gone between the click and this queued call; then nothing happens.
    if (!index)
        return;
    if (!newIsIncluded) {
        // With a single include rule, unchecking it would leave none, so it is refused; unchecking
        // an already excluded rule passes this check.
        if (currentIsIncluded && includedCount(rules) == 1) {
            showAlert(kOneMustBeIncluded);
            return;
        }
        // The path must lie inside the path of some stored rule, of either flag, for an exclusion
        // to be accepted.
        const bool insideAnother = std::any_of(rules.begin(), rules.end(), [&](const PathRule& r) {
            return isPathInside(path, r.path);
        });
        if (!insideAnother) {
            showAlert(kOnlySubFolders);
            return;
        }
    }
    PathRules changed = rules;
    // Only the flag changes; the rule keeps its place in the list.
    changed[*index] = PathRule{changed[*index].path, newIsIncluded};
    m_settings.setPathRules(changed);
}

// Either every valid offset is removed, or the first rule that fails a check stops the whole
// deletion with one alert and nothing stored.
void SearchFilterView::deleteRules(const QSet<int>& offsets) {
    QList<int> ordered(offsets.begin(), offsets.end());
    std::sort(ordered.begin(), ordered.end());
    const PathRules stored = m_settings.pathRules();
    // An offset the list no longer has is left out: it names no rule.
    ordered.erase(std::remove_if(ordered.begin(), ordered.end(),
                                 [&](int offset) { return offset < 0 || offset >= stored.size(); }),
                  ordered.end());
    if (ordered.isEmpty())
        return;
    // Counts the includes that survive the deletion; for example, rules [/ in, /home in, /tmp out]
    // with offsets {1} leave 1.
    int remainingIncluded = 0;
    for (int i = 0; i < stored.size(); ++i)
        if (stored[i].isIncluded && !ordered.contains(i))
            ++remainingIncluded;

    for (const int offset : ordered) {
        const PathRule& rule = stored[offset];
        // Sub-rules are looked up among all stored rules, so an excluded child blocks its parent
        // even when the child is part of the same deletion.
        const PathRules direct = directSubRules(stored, rule.path);
        if (std::any_of(direct.begin(), direct.end(),
                        [](const PathRule& sub) { return !sub.isIncluded; })) {
            showAlert(kSubFoldersExcluded);
            return;
        }
        // The survivor count covers the whole set: any included rule in it is refused when no
        // include survives.
        if (rule.isIncluded && remainingIncluded == 0) {
            showAlert(kOneMustBeIncluded);
            return;
        }
    }
    PathRules remaining;
    for (int i = 0; i < stored.size(); ++i)
        if (!ordered.contains(i))
            remaining << stored[i];
    // The survivors keep their order.
    m_settings.setPathRules(remaining);
}

void SearchFilterView::removeSelectedRule() {
    // With nothing selected, or the selected rule no longer stored, this does nothing.
    if (!m_selectedRule)
        return;
    const std::optional<int> index = indexOfRule(m_settings.pathRules(), m_selectedRule->path);
    if (!index)
        return;
    deleteRules({*index});
}

void SearchFilterView::resetToDefault() {
    m_settings.setPathRules(defaultPathRules());
}

void SearchFilterView::resetToFullDisk() {
    m_settings.setPathRules({PathRule{QStringLiteral("/"), true}});
}

// At most one alert exists: the previous box is deleted first, and since m_alert is a QPointer, a
// box that has already closed and been deleted leaves it null.
void SearchFilterView::showAlert(const QString& message) {
    m_alertMessage = message;
    m_showingAlert = true;
    delete m_alert;
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), message,
                                  QMessageBox::NoButton, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    // Window-modal and opened with open(), so this returns at once; the finished signal clears
    // showingAlert.
    alert->setWindowModality(Qt::WindowModal);
    connect(alert, &QMessageBox::finished, this, [this] { m_showingAlert = false; });
    m_alert = alert;
    alert->open();
}

// The rows follow the stored rules; the selection follows its rule by path, so a row
// whose flag changed stays selected, and a rule that is gone leaves nothing selected
// (which also turns the remove button off).
void SearchFilterView::reloadRows() {
    const PathRules rules = m_settings.pathRules();
    // AppSettings::changed also fires for other settings; when the rules match the shown ones, the
    // model is left untouched.
    const bool same = rules.size() == m_shownRules.size() &&
                      std::equal(rules.begin(), rules.end(), m_shownRules.begin(),
                                 [](const PathRule& a, const PathRule& b) {
                                     return a.path == b.path && a.isIncluded == b.isIncluded;
                                 });
    if (!same) {
        m_shownRules = rules;
        // Clearing the model would emit selectionChanged and wipe m_selectedRule, so the signal is
        // blocked and the selection is restored below.
        const QSignalBlocker blocker(m_list->selectionModel());
        m_model->clear();
        for (const PathRule& rule : rules) {
            auto* item = new QStandardItem;
            item->setData(rule.path, PathRuleRow::PathRole);
            item->setData(rule.isIncluded, PathRuleRow::IsIncludedRole);
            item->setData(PathRuleRow::displayPath(rule.path), Qt::AccessibleTextRole);
            item->setCheckable(true);
            item->setCheckState(rule.isIncluded ? Qt::Checked : Qt::Unchecked);
            item->setEditable(false);
            m_model->appendRow(item);
        }
    }
    std::optional<int> row;
    if (m_selectedRule) {
        row = indexOfRule(rules, m_selectedRule->path);
        // Refreshed from the store so a changed flag is picked up, and dropped when its path is
        // gone.
        m_selectedRule = row ? std::optional<PathRule>(rules[*row]) : std::nullopt;
    }
    selectRow(row.value_or(-1));
    updateRemoveButton();
}

void SearchFilterView::selectRow(int row) {
    // Blocked so that restoring the selection is not taken as a user choice by
    // selectionChangedByUser.
    const QSignalBlocker blocker(m_list->selectionModel());
    if (row < 0) {
        m_list->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    // The row becomes current and the only selected one.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// With single selection, the first selected index is the only one; no selection clears the rule.
void SearchFilterView::selectionChangedByUser() {
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    const QModelIndex current = selected.value(0);
    if (current.isValid())
        m_selectedRule = PathRule{current.data(PathRuleRow::PathRole).toString(),
                                  current.data(PathRuleRow::IsIncludedRole).toBool()};
    else
        m_selectedRule.reset();
    updateRemoveButton();
}

void SearchFilterView::updateRemoveButton() {
    m_removeButton->setEnabled(m_selectedRule.has_value());
}

bool SearchFilterView::eventFilter(QObject* watched, QEvent* event) {
    // Only Delete or Backspace with no modifier; with any modifier the key goes to the list as
    // usual.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
            key->modifiers() == Qt::NoModifier) {
            removeSelectedRule();
            // The key is consumed even when nothing is selected, so the list never handles it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
