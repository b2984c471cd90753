/*
 * Lays out the File System tab: a picker for the order of a folder's contents, a divider, and the
 * File Access section. A choice in the picker is written to AppSettings, and AppSettings::changed
 * calls sync(), which selects the stored order again. A change made anywhere else therefore shows
 * up here too.
 */
#include "settings/FileSystemSettingsView.h"

#include "core/AppSettings.h"
#include "settings/FileAccessView.h"
#include "settings/InlinePicker.h"
#include "settings/SettingsLayout.h"
#include "ui/Divider.h"
#include "ui/SettingsSection.h"

#include <QVBoxLayout>

FileSystemSettingsView::FileSystemSettingsView(AppSettings& settings,
                                               FileAccessManager& fileAccessManager,
                                               QWidget* parent)
    : QWidget(parent), m_settings(settings),
      m_sort(new InlinePicker(QStringLiteral("Sort folder contents"),
                              {{QStringLiteral("By name"), int(SortOption::name), QString()},
                               {QStringLiteral("By kind"), int(SortOption::kind), QString()}})),
      m_access(new FileAccessView(fileAccessManager, settings)) {
    setObjectName(QStringLiteral("FileSystemSettingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(SettingsLayout::kPadding, SettingsLayout::kPadding,
                               SettingsLayout::kPadding, SettingsLayout::kPadding);
    layout->setSpacing(12);
    layout->addWidget(m_sort);
    layout->addWidget(makeDivider(this, DividerStyle::Etched));
    layout->addWidget(new SettingsSection(QStringLiteral("File Access"), m_access, this));
    layout->addStretch(1);

    connect(m_sort, &InlinePicker::chosen, this,
            [this](int tag) { m_settings.setSortContents(SortOption(tag)); });
    connect(&m_settings, &AppSettings::changed, this, &FileSystemSettingsView::sync);
    // Selects the stored order before any change arrives.
    sync();
}

void FileSystemSettingsView::sync() {
    m_sort->setSelectedTag(int(m_settings.sortContents()));
}
