/*
 * Keeps one PreviewView in a margin-free vertical layout and replaces it on every updateView with
 * a new one built from the file's preview URL and title.
 */
#include "ui/FilePreviewView.h"

#include "platform/widgets/PreviewView.h"

#include <QVBoxLayout>

FilePreviewView::FilePreviewView(FilePtr item, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    updateView();
}

void FilePreviewView::setItem(FilePtr item) {
    m_item = std::move(item);
    updateView();
}

void FilePreviewView::updateView() {
    if (m_preview) {
        // Hidden at once, because deleteLater defers the deletion to the event loop.
        m_preview->hide();
        m_preview->deleteLater();
        m_preview = nullptr;
    }
    if (!m_item)
        return;
    m_preview = new PreviewView(this);
    m_preview->setPreviewItem(PreviewItem{m_item->previewItemUrl(), m_item->previewItemTitle()});
    layout()->addWidget(m_preview);
}
