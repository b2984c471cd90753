/*
 * Builds the Search settings page from two pickers, a checkbox and a stepper, each writing its own
 * value straight to AppSettings when the user changes it. The constructor runs sync once, and so
 * does every AppSettings::changed; sync copies the stored values back into the controls, so the
 * page always shows the store rather than its own state.
 */
#include "settings/SearchSettingsView.h"

#include "core/AppSettings.h"
#include "settings/InlinePicker.h"
#include "settings/SettingsLayout.h"
#include "settings/Stepper.h"
#include "ui/TooltipModifier.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

// Help text for each startup choice; a value the switch does not list gets an empty string.
QString startupHelp(StartupBehavior behavior) {
    switch (behavior) {
    case StartupBehavior::newSearch:
        return QStringLiteral("Start with a clean search every time you launch Brindlequay");
    case StartupBehavior::restorePreviousSession:
        return QStringLiteral(
            "Continue where you left off, keeping your previous search results and window state");
    }
    return {};
}

} // namespace

SearchSettingsView::SearchSettingsView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("SearchSettingsView"));
    QList<InlinePicker::Choice> startupChoices;
    // One choice per behaviour, in allStartupBehaviors order, tagged with the enum's integer
    // value, which the chosen handler casts back.
    for (const StartupBehavior behavior : allStartupBehaviors())
        startupChoices << InlinePicker::Choice{startupBehaviorText(behavior), int(behavior),
                                               startupHelp(behavior)};
    m_startup = new InlinePicker(QStringLiteral("When launching"), startupChoices, this);
    m_sort =
        new InlinePicker(QStringLiteral("Sort search results"),
                         {{QStringLiteral("By relevance"), int(SortOption::relevance), QString()},
                          {QStringLiteral("Folders first"), int(SortOption::foldersFirst),
                           QStringLiteral("Show folders first while keeping the relavance")}},
                         this);
    m_searchByContent = new QCheckBox(QStringLiteral("Search in file contents"));
    m_history =
        new Stepper(QStringLiteral("Recent searches limit: "), kHistoryMinimum, kHistoryMaximum);

    QVBoxLayout* column = SettingsLayout::column(this);
    column->addWidget(m_startup);
    column->addWidget(m_sort);
    column->addWidget(new TooltipModifier(
        m_searchByContent,
        QStringLiteral("Enable to search within file contents in addition to file names. This "
                       "may slow down search performance."),
        this));
    column->addWidget(new TooltipModifier(
        m_history, QStringLiteral("Set how many recent searches appear on the home screen"), this));
    column->addStretch(1);

    connect(m_startup, &InlinePicker::chosen, this,
            [this](int tag) { m_settings.setStartupBehavior(StartupBehavior(tag)); });
    connect(m_sort, &InlinePicker::chosen, this,
            [this](int tag) { m_settings.setSortResults(SortOption(tag)); });
    // clicked fires only on a user's click, so sync's setChecked does not write the value back.
    connect(m_searchByContent, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setSearchByContent(on); });
    // valueStepped carries the new count; the stepper was built with the kHistoryMinimum to
    // kHistoryMaximum range.
    connect(m_history, &Stepper::valueStepped, this,
            [this](qint64 value) { m_settings.setSearchHistoryCount(value); });
    connect(&m_settings, &AppSettings::changed, this, &SearchSettingsView::sync);
    sync();
}

void SearchSettingsView::sync() {
    const SearchSettingsData stored = m_settings.searchSettings();
    m_startup->setSelectedTag(int(stored.startupBehavior));
    m_sort->setSelectedTag(int(stored.sortResults));
    // The box's signals are held while the stored flag is set.
    const QSignalBlocker blocker(m_searchByContent);
    m_searchByContent->setChecked(stored.searchByContent);
    m_history->setValue(stored.searchHistoryCount);
}
