#pragma once

#include "core/PathRule.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class QListView;

class QStandardItemModel;
class QToolButton;

// The path-rule editor: the stored include/exclude rules as a list, with buttons to add
// a folder, remove the selected rule and reset to one of two presets. Every handler
// reads the stored rules anew and writes a whole new list through AppSettings; a change
// that would leave the rules unusable is refused with a "Warning" alert and stores
// nothing.
class SearchFilterView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAlreadyInList =
        QStringLiteral("This folder is already in the list");
    static inline const QString kOneMustBeIncluded =
        QStringLiteral("At least one folder must be included");
    static inline const QString kOnlySubFolders =
        QStringLiteral("Only sub folders of another filter can be excluded");
    static inline const QString kSubFoldersExcluded =
        QStringLiteral("Cannot delete a folder when any of its direct sub folders are excluded");
    // A folder the desktop's file portal handed over is a path into the portal's own
    // mount, which lists only what was shared and goes with the portal's grant: no rule
    // the index can keep.
    static inline const QString kPortalFolder =
        QStringLiteral("Folders shared through the desktop portal cannot be searched");

    // Gives the chosen folder's absolute path, or none when the user cancelled.
    using FolderChooser = std::function<std::optional<QString>(QWidget* parent)>;

    explicit SearchFilterView(AppSettings& settings, QWidget* parent = nullptr);

    void addRule();
    void toggleRule(const QString& path, bool currentIsIncluded, bool newIsIncluded);
    // Positions in the stored list, as the list shows it.
    void deleteRules(const QSet<int>& offsets);
    void removeSelectedRule();
    void resetToDefault();
    void resetToFullDisk();

    static std::optional<int> indexOfRule(const PathRules& rules, const QString& path);
    // The rules inside `folder` with no other of `rules` between the two.
    static PathRules directSubRules(const PathRules& rules, const QString& folder);
    // A folder under the portal's document mount (/run/user/UID/doc/...).
    static bool isPortalPath(const QString& path);

    std::optional<PathRule> selectedRule() const { return m_selectedRule; }
    bool showingAlert() const { return m_showingAlert; }
    const QString& alertMessage() const { return m_alertMessage; }
    QMessageBox* alert() const { return m_alert; }

    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    QListView* listView() const { return m_list; }
    QToolButton* addButton() const { return m_addButton; }
    QToolButton* removeButton() const { return m_removeButton; }
    QToolButton* resetButton() const { return m_resetButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAlert(const QString& message);
    void reloadRows();
    void selectRow(int row);
    void updateRemoveButton();
    void selectionChangedByUser();

    AppSettings& m_settings;
    std::optional<PathRule> m_selectedRule;
    bool m_showingAlert = false;
    QString m_alertMessage;
    QPointer<QMessageBox> m_alert;
    FolderChooser m_chooseFolder;

    QListView* m_list;
    QStandardItemModel* m_model;
    QToolButton* m_addButton;
    QToolButton* m_removeButton;
    QToolButton* m_resetButton;
    PathRules m_shownRules;
};
