#pragma once

#include "core/File.h"
#include "platform/widgets/PreviewView.h"

#include <QPointer>
#include <QWidget>

// A live preview of a file, embedded. Every update throws the previous preview away and
// builds a new one that fills the container, so it shows the file's current contents.
class FilePreviewView : public QWidget {
    Q_OBJECT
public:
    explicit FilePreviewView(FilePtr item = nullptr, QWidget* parent = nullptr);

    const FilePtr& item() const { return m_item; }
    // Previews `item`, built anew even when it is the file already shown.
    void setItem(FilePtr item);
    void updateView();

    // The preview now in the container; none while there is no item.
    PreviewView* previewView() const { return m_preview; }

private:
    FilePtr m_item;
    QPointer<PreviewView> m_preview;
};
