#pragma once

#include "core/File.h"

#include <QWidget>

class CopyableText;
class FileIconView;
class FilePreviewView;
class QLabel;
class QScrollArea;

// A label on the left, 100 pixels wide in the secondary colour, and its content beside
// it on the same baseline.
class FileInfoRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 100;
    FileInfoRow(const QString& label, QWidget* content, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};

// The selected file's live preview above its facts (name with icon, display path, size),
// whose texts copy with one click. The preview is rebuilt whenever the launcher panel
// becomes key, so it shows the file's current contents.
class FileDetailsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListMaxHeight = 120;

    explicit FileDetailsView(QWidget* parent = nullptr);

    const FilePtr& file() const { return m_file; }
    // Shows `file` with a new preview (a new pane, as selecting another entry builds).
    void setFile(FilePtr file);
    void renewPreview();
    // Sizes in decimal units, as file managers show them.
    static QString formatSize(qint64 bytes);

    FilePreviewView* preview() const { return m_preview; }
    CopyableText* nameText() const { return m_name; }
    CopyableText* pathText() const { return m_path; }
    QLabel* sizeText() const { return m_size; }
    FileInfoRow* sizeRow() const { return m_sizeRow; }
    QScrollArea* list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FilePtr m_file;
    FilePreviewView* m_preview;
    QScrollArea* m_list;
    FileIconView* m_icon;
    CopyableText* m_name;
    CopyableText* m_path;
    QLabel* m_size;
    FileInfoRow* m_sizeRow;
    QPoint m_pressPosition;
};
