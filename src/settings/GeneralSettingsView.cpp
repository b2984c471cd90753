/*
 * Builds the General tab as one column: the login toggle, the update toggle, the tray toggle with
 * its note, then a hotkey form of shortcut recorders in a titled section. The update toggle writes
 * into the updater and keeps its own copy of the flag, so a repeat of the same value writes
 * nothing. The tray toggle writes into AppSettings. Once here, and on every change of AppSettings
 * or the shared TrayStatus, sync sets the toggle and the note back.
 */
#include "settings/GeneralSettingsView.h"

#include "core/AppSettings.h"
#include "core/TrayStatus.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/updates/Updater.h"
#include "settings/LoginItemToggle.h"
#include "settings/SettingsLayout.h"
#include "settings/ShortcutRecorder.h"
#include "ui/SettingsSection.h"
#include "ui/TextStyles.h"
#include "ui/TooltipModifier.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

// The flag is read from the updater only here; with a null updater it is false.
GeneralSettingsView::GeneralSettingsView(AppSettings& settings, Updater* updater, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_updater(updater),
      m_automaticallyChecksForUpdates(updater && updater->automaticallyChecksForUpdates()),
      m_loginItem(new LoginItemToggle(this)),
      m_automaticUpdates(new QCheckBox(QStringLiteral("Automatically check for updates"), this)),
      m_showMenuBarIcon(new QCheckBox(QStringLiteral("Show Tray Icon"), this)),
      m_noTray(new QLabel(TrayStatus::missingText(), this)) {
    setObjectName(QStringLiteral("GeneralSettingsView"));
    QVBoxLayout* column = SettingsLayout::column(this);
    column->addWidget(m_loginItem);
    column->addWidget(m_automaticUpdates);
    // The note belongs to the toggle: close under it, not a row of its own.
    auto* tray = new QVBoxLayout;
    tray->setSpacing(4);
    tray->addWidget(m_showMenuBarIcon);
    m_noTray->setObjectName(QStringLiteral("noTray"));
    m_noTray->setWordWrap(true);
    // Selectable so the note's text can be copied.
    m_noTray->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::apply(m_noTray, TextStyle::Footnote);
    tray->addWidget(m_noTray);
    column->addLayout(tray);

    auto* hotkeys = new QWidget(this);
    auto* form = new QFormLayout(hotkeys);
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // Each recorder carries the hotkey name as its object name, which is how recorder() finds it
    // later. With help, the form's field is the TooltipModifier, not the recorder, so
    // labelForField must be asked with that same widget.
    auto addRow = [&](const QString& title, const QString& name, const QString& help) {
        auto* recorder = new ShortcutRecorder(name, hotkeys);
        recorder->setObjectName(name);
        QWidget* field = help.isEmpty() ? static_cast<QWidget*>(recorder)
                                        : new TooltipModifier(recorder, help, hotkeys);
        form->addRow(title, field);
        recorder->setTitleLabel(qobject_cast<QLabel*>(form->labelForField(field)));
    };
    addRow(QStringLiteral("Launch Brindlequay"), HotkeyNames::launchBrindlequay(), QString());
    addRow(QStringLiteral("File Manager Windows"), HotkeyNames::browseFinderWindows(),
           kFinderWindowsHelp);
    addRow(QStringLiteral("Selected Files from File Manager"),
           HotkeyNames::loadSelectedFilesFromFinder(), kSelectedFilesHelp);
    column->addWidget(new SettingsSection(QStringLiteral("Hotkeys"), hotkeys, this));
    column->addStretch(1);

    // Set before the toggled handler is connected below, so the first value is not written back
    // into the updater.
    m_automaticUpdates->setChecked(m_automaticallyChecksForUpdates);
    // Without a feed there is nothing to check, as the "Check for Updates" item shows.
    m_automaticUpdates->setEnabled(updater && updater->hasFeed());
    if (updater)
        connect(updater, &Updater::canCheckForUpdatesChanged, m_automaticUpdates,
                [this] { m_automaticUpdates->setEnabled(m_updater->hasFeed()); });
    // toggled also fires for setChecked; comparing with the kept flag stops an unchanged value
    // from reaching the updater.
    connect(m_automaticUpdates, &QCheckBox::toggled, this, [this](bool on) {
        if (on == m_automaticallyChecksForUpdates)
            return;
        m_automaticallyChecksForUpdates = on;
        if (m_updater)
            m_updater->setAutomaticallyChecksForUpdates(on);
    });
    // clicked comes from a click, not from setChecked, so sync setting the box never writes back
    // into AppSettings.
    connect(m_showMenuBarIcon, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setShowMenuBarIcon(on); });
    connect(&m_settings, &AppSettings::changed, this, &GeneralSettingsView::sync);
    connect(&TrayStatus::shared(), &TrayStatus::changed, this, &GeneralSettingsView::sync);
    sync();
}

ShortcutRecorder* GeneralSettingsView::recorder(const QString& hotkeyName) const {
    return findChild<ShortcutRecorder*>(hotkeyName);
}

void GeneralSettingsView::sync() {
    const QSignalBlocker blocker(m_showMenuBarIcon);
    m_showMenuBarIcon->setChecked(m_settings.showMenuBarIcon());
    m_noTray->setVisible(TrayStatus::shared().isMissing());
}

QString GeneralSettingsView::noTrayText() const {
    // isHidden reads the note's own flag, so the text is reported even while the whole tab is off
    // screen, where isVisible would say false.
    return m_noTray->isHidden() ? QString() : m_noTray->text();
}
