#pragma once

#include <QWidget>

class AppSettings;
class SearchFilterView;

// The Search filters tab: a caption above the path-rule editor.
class SearchFiltersSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SearchFiltersSettingsView(AppSettings& settings, QWidget* parent = nullptr);

private:
    SearchFilterView* m_editor;
};
