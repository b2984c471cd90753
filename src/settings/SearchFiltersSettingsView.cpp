#include "settings/SearchFiltersSettingsView.h"

#include "settings/SearchFilterView.h"
#include "settings/SettingsLayout.h"

#include <QLabel>
#include <QVBoxLayout>

SearchFiltersSettingsView::SearchFiltersSettingsView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_editor(new SearchFilterView(settings)) {
    setObjectName(QStringLiteral("SearchFiltersSettingsView"));
    QVBoxLayout* column = SettingsLayout::column(this);
    column->addWidget(
        new QLabel(QStringLiteral("Select folders to include or exclude in the search results")));
    // The editor takes the room the page has; the flexible space stays at the bottom.
    column->addWidget(m_editor, 1);
    column->addStretch(0);
}
