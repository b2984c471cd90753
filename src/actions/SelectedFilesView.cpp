/*
 * Builds the palette footer: a hairline divider above a padded file header. Both
 * `showActionsChanged` and `selectedFileChanged` call `reload`. `reload` takes the header's file
 * and the view's visibility from `showsFile`, so the header never shows a file while the footer is
 * hidden.
 */
#include "actions/SelectedFilesView.h"

#include "core/FileBrowserModel.h"
#include "ui/Divider.h"
#include "ui/FileHeaderView.h"
#include "ui/Metrics.h"

#include <QVBoxLayout>

SelectedFilesView::SelectedFilesView(FileBrowserModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeDivider(this, DividerStyle::Hairline));
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(Metrics::kPadding, Metrics::kPadding, Metrics::kPadding,
                               Metrics::kPadding);
    // The header starts with no file; `reload` gives it one.
    m_header = new FileHeaderView(nullptr, this);
    padded->addWidget(m_header);
    layout->addLayout(padded);

    connect(&model, &FileBrowserModel::showActionsChanged, this, &SelectedFilesView::reload);
    connect(&model, &FileBrowserModel::selectedFileChanged, this, &SelectedFilesView::reload);
    // Sets the initial state, since no signal fires for the state the model already has.
    reload();
}

bool SelectedFilesView::showsFile() const {
    return m_model.showActions() && m_model.selectedFile();
}

void SelectedFilesView::reload() {
    const bool shows = showsFile();
    // When hidden, the header is given null rather than keeping the last file.
    m_header->setFile(shows ? m_model.selectedFile() : nullptr);
    setVisible(shows);
}
