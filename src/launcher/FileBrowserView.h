#pragma once

#include "core/File.h"
#include "ui/KeyboardHandling.h"
#include "ui/LauncherEnvironment.h"

#include <QListView>
#include <QTimer>
#include <QWidget>

class FileBrowserModel;
class FileDetailsView;
class FileListModel;
class FileRowDelegate;
class FocusState;
class QLabel;
class QSplitter;
class QStackedWidget;

// A list of files that leaves letters, Space and the copy command to the browser, and
// whose drags offer Copy and Link only.
class FileListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    void keyboardSearch(const QString&) override {}

signals:
    void copyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

// The two-column browser below the search box: the shown list on the left (results or
// an entered folder's entries), and for the selected entry its folder entries or its
// details pane on the right. One focus area and one key handler: it browses folders,
// previews, opens and reveals, toggles favourites, closes file-manager windows and turns
// a typed letter or digit into a new search.
class FileBrowserView : public QWidget, public KeyboardHandling {
    Q_OBJECT
public:
    static constexpr int kSidebarMinWidth = 100;
    static constexpr int kSidebarIdealWidth = 300;
    static constexpr int kSidebarMaxWidth = 700;
    static constexpr double kListBackgroundOpacity = 0.6;

    FileBrowserView(FileBrowserModel& model, FocusState& focus, LauncherEnvironment environment,
                    QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("FileBrowserView"); }
    std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) override;

    void scrollToSelection(const FilePtr& file);
    // Puts the selected file on the clipboard; false when nothing is selected.
    bool copyItems();
    void searchBoxArrowUp();
    bool isFirstFileSelected() const;

    FileListView* list() const { return m_list; }
    FileListModel* listModel() const { return m_listModel; }
    QListView* detailList() const { return m_detailList; }
    FileListModel* detailListModel() const { return m_detailModel; }
    FileDetailsView* detailsView() const { return m_detailsView; }
    // The shown page of the detail column: empty, folder entries or the details pane.
    QWidget* detailColumn() const;
    // The line an empty list shows: "No Results", or why the file manager gave nothing;
    // empty while the list has rows or a search is still running.
    QString emptyText() const;
    QLabel* emptyTextLabel() const { return m_emptyText; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The steps of handleKeyEvent, in order; each returns the event it does not consume.
    // Space and Y show or close the preview of the selected file.
    std::optional<KeyEvent> handlePreviewKeys(const KeyEvent& event, const FilePtr& selected);
    // Option and an arrow browse while the preview is shown.
    std::optional<KeyEvent> handleBrowsingInPreview(const KeyEvent& event);
    // The list's own keys while no preview is shown.
    std::optional<KeyEvent> handleListKeys(const KeyEvent& event, const FilePtr& selected);
    // A letter or digit starts a new search.
    std::optional<KeyEvent> handleTypeToSearch(const KeyEvent& event);

    void syncFiles();
    void syncSelection();
    void syncDetailColumn();
    void syncDetails();
    void syncSelectedDetail();
    void syncResultType();
    void syncEmptyText();
    void applyEmptyTextColor();

    FileBrowserModel& m_model;
    FocusState& m_focus;
    LauncherEnvironment m_environment;
    bool m_syncing = false;
    // Coalesces the detail column's rebuilds: every batch of hits selects the first row
    // again, and the list's rows are painted before the pane is built.
    QTimer m_detailColumnUpdate;

    QSplitter* m_splitter;
    FileListView* m_list;
    FileListModel* m_listModel;
    FileRowDelegate* m_delegate;
    QStackedWidget* m_detailStack;
    QWidget* m_emptyDetail;
    QListView* m_detailList;
    FileListModel* m_detailModel;
    FileDetailsView* m_detailsView;
    QLabel* m_emptyText;
};
