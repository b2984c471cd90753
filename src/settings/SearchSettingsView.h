#pragma once

#include "core/SettingsRecords.h"

#include <QWidget>

class AppSettings;
class InlinePicker;
class QCheckBox;
class Stepper;

// The Search tab: what the panel does with its search when it is left, the order of
// search results, searching in file contents and the number of recent searches.
class SearchSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kHistoryMinimum = SearchSettingsData::kHistoryMinimum;
    static constexpr qint64 kHistoryMaximum = SearchSettingsData::kHistoryMaximum;

    explicit SearchSettingsView(AppSettings& settings, QWidget* parent = nullptr);

    InlinePicker* startupPicker() const { return m_startup; }
    InlinePicker* sortPicker() const { return m_sort; }
    QCheckBox* searchByContentToggle() const { return m_searchByContent; }
    Stepper* historyStepper() const { return m_history; }

private:
    void sync();

    AppSettings& m_settings;
    InlinePicker* m_startup;
    InlinePicker* m_sort;
    QCheckBox* m_searchByContent;
    Stepper* m_history;
};
