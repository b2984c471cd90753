/*
 * Builds the setup screen as one vertical layout: a centred title, then a column with the login
 * item toggle, a divider, the hotkey section, a divider and the file access section, then a
 * stretch and the "Next" button at the bottom. The view keeps no state of its own besides its
 * children. Pressing "Next" only stores the demo step in the settings; moving to the next screen
 * is left to whatever reacts to the stored step.
 */
#include "settings/OnboardingPreferencesView.h"

#include "core/AppSettings.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "settings/FileAccessView.h"
#include "settings/LoginItemToggle.h"
#include "settings/ShortcutRecorder.h"
#include "ui/Divider.h"
#include "ui/NiceButton.h"
#include "ui/SettingsSection.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The four children are created in the initialiser list without a parent; each gets one only when
// it is added to a layout below.
OnboardingPreferencesView::OnboardingPreferencesView(AppSettings& settings,
                                                     FileAccessManager& fileAccessManager,
                                                     QWidget* parent)
    : QWidget(parent), m_settings(settings), m_button(new NiceButton(QStringLiteral("Next"))),
      m_loginItem(new LoginItemToggle),
      m_recorder(new ShortcutRecorder(HotkeyNames::launchBrindlequay())),
      m_access(new FileAccessView(fileAccessManager, settings)) {
    setObjectName(QStringLiteral("OnboardingPreferencesView"));
    auto* layout = new QVBoxLayout(this);
    // Side margins of 150 keep the rows narrow in the wide panel; the bottom margin of 20 lifts
    // the button off the edge.
    layout->setContentsMargins(150, 0, 150, 20);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Settings"), this);
    TextStyles::apply(title, TextStyle::Title);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    // Widgets join the Tab order as they get their parent: the column goes into the
    // layout first, so its rows are reached in the order they are read.
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    layout->addLayout(column);
    column->addWidget(m_loginItem, 0, Qt::AlignLeading);
    column->addWidget(makeDivider(this, DividerStyle::Etched));
    // The hotkey row's own widget, so the section gets the title and the recorder as one piece.
    auto* hotkey = new QWidget;
    auto* hotkeyRow = new QHBoxLayout(hotkey);
    hotkeyRow->setContentsMargins(0, 0, 0, 0);
    auto* hotkeyTitle = new QLabel(QStringLiteral("Launch Brindlequay"), hotkey);
    // At the top, beside the shortcut, when a warning under the shortcut makes the row tall.
    hotkeyRow->addWidget(hotkeyTitle, 0, Qt::AlignTop);
    hotkeyRow->addWidget(m_recorder);
    m_recorder->setTitleLabel(hotkeyTitle);
    column->addWidget(new SettingsSection(QStringLiteral("Hotkey"), hotkey, this));
    column->addWidget(makeDivider(this, DividerStyle::Etched));
    column->addWidget(new SettingsSection(QStringLiteral("File Access"), m_access, this));
    // Takes all spare height, which pins the button to the bottom whatever the sections need.
    layout->addStretch(1);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);

    // Writes the next step and nothing else; this screen neither hides nor replaces itself.
    connect(m_button, &QPushButton::clicked, this,
            [this] { m_settings.setOnboarding(OnboardingStep::demo); });
}
