#pragma once

#include <QWidget>

class FileBrowserModel;
class FileHeaderView;

// The actions palette's footer: a divider and the header of the file the actions work
// on; nothing while the palette is closed or no file is selected.
class SelectedFilesView : public QWidget {
    Q_OBJECT
public:
    explicit SelectedFilesView(FileBrowserModel& model, QWidget* parent = nullptr);

    FileHeaderView* header() const { return m_header; }
    // Whether the divider and header are shown.
    bool showsFile() const;

private:
    void reload();

    FileBrowserModel& m_model;
    FileHeaderView* m_header;
};
