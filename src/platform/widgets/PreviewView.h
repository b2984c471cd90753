#pragma once

#include "platform/PreviewPanel.h"

#include <QWidget>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QVBoxLayout;

// The contents of a preview: an image, the first part of a text file, the first page of
// a PDF, a folder's entries, or for anything else (and anything that cannot be read) a
// large icon with the name, kind and size. Used by the preview window and embeddable
// anywhere else. It never takes the keyboard: whoever hosts it forwards keys to
// keyTarget() when it wants the contents to scroll.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Image, Text, Pdf, Folder, Facts };

    // How much of a text file is shown.
    static constexpr qint64 kTextPreviewBytes = 64 * 1024;
    // How many entries of a folder are listed.
    static constexpr int kFolderPreviewEntries = 1000;

    explicit PreviewView(QWidget* parent = nullptr);

    // How long a read runs before it counts as stuck and lends the preview's threads one
    // more (a text or picture is read in well under a second).
    static void setStuckAfter(std::chrono::milliseconds after);

    // Throws the current contents away and previews `item` (none leaves the view empty).
    // The contents are read (a PDF's first page drawn) on the preview's own threads and
    // shown when they arrive; a newer item replaces one whose contents are still on their
    // way.
    void setPreviewItem(const std::optional<PreviewItem>& item);
    // None until the contents, read off the UI thread, are shown (contentChanged()).
    Kind kind() const { return m_kind; }
    // The widget that shows the contents now; none while empty.
    QWidget* keyTarget() const { return m_content; }

    // What a preview needs from the disk (defined with the reading).
    struct Contents;

signals:
    // The current item's contents are shown.
    void contentChanged();

private:
    QWidget* makeContent(const Contents& read);

    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    std::optional<PreviewItem> m_item;
    Kind m_kind = Kind::None;
    quint64 m_generation = 0;
    // The newest generation, for the readers to skip what is no longer wanted.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
};
