#pragma once

#include <QWidget>

class AppSettings;
class FileAccessManager;
class FileAccessView;
class InlinePicker;

// The File System tab: the order of a folder's contents and the Full Disk Access row.
class FileSystemSettingsView : public QWidget {
    Q_OBJECT
public:
    FileSystemSettingsView(AppSettings& settings, FileAccessManager& fileAccessManager,
                           QWidget* parent = nullptr);

    InlinePicker* sortPicker() const { return m_sort; }
    FileAccessView* fileAccessView() const { return m_access; }

private:
    void sync();

    AppSettings& m_settings;
    InlinePicker* m_sort;
    FileAccessView* m_access;
};
