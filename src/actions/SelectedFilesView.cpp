#include "actions/SelectedFilesView.h"

#include "core/FileBrowserModel.h"
#include "ui/FileHeaderView.h"
#include "ui/Metrics.h"

#include <QFrame>
#include <QVBoxLayout>

SelectedFilesView::SelectedFilesView(FileBrowserModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setForegroundRole(QPalette::Mid);
    m_divider->setFixedHeight(1);
    layout->addWidget(m_divider);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(Metrics::kPadding, Metrics::kPadding, Metrics::kPadding,
                               Metrics::kPadding);
    m_header = new FileHeaderView(nullptr, this);
    padded->addWidget(m_header);
    layout->addLayout(padded);

    connect(&model, &FileBrowserModel::showActionsChanged, this, &SelectedFilesView::reload);
    connect(&model, &FileBrowserModel::selectedFileChanged, this, &SelectedFilesView::reload);
    reload();
}

bool SelectedFilesView::showsFile() const {
    return m_model.showActions() && m_model.selectedFile();
}

void SelectedFilesView::reload() {
    const bool shows = showsFile();
    m_header->setFile(shows ? m_model.selectedFile() : nullptr);
    setVisible(shows);
}
