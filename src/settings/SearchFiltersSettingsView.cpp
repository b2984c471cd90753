/*
 * Lays out the search filters page in one padded column: the caption above the path-rule editor,
 * with the editor taking all the space left.
 */
#include "settings/SearchFiltersSettingsView.h"

#include "settings/SearchFilterView.h"
#include "settings/SettingsLayout.h"

#include <QLabel>
#include <QVBoxLayout>

SearchFiltersSettingsView::SearchFiltersSettingsView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_editor(new SearchFilterView(settings)) {
    setObjectName(QStringLiteral("SearchFiltersSettingsView"));
    // The editor takes the whole width and height the page has.
    auto* column = new QVBoxLayout(this);
    const int padding = SettingsLayout::kPadding;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(20);
    column->addWidget(
        new QLabel(QStringLiteral("Select folders to include or exclude in the search results")));
    column->addWidget(m_editor, 1);
}
