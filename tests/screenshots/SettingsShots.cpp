// The settings window's tabs and the onboarding's screens.
#include "Shot.h"

#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/TrayStatus.h"
#include "launcher/ThemeBackgroundModifier.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "settings/AboutSettingsView.h"
#include "settings/LinkButton.h"
#include "settings/OnboardingMainView.h"
#include "settings/OnboardingStartView.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QIcon>
#include <QVBoxLayout>

namespace {

// The window's pieces live as long as the window: they are its children.
std::unique_ptr<QWidget> settingsTab(SettingsTab tab) {
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/AppIcon.svg")));
    auto host = std::make_unique<QWidget>();
    auto* settings = new AppSettings(host.get());
    auto* access = new FileAccessManager(false, host.get());
    settings->setSelectedSettingsTab(tab);
    auto* window = new SettingsWindow(*settings, *access, nullptr, host.get());
    window->setWindowFlag(Qt::Window, false);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window);
    host->setFixedSize(window->size());
    return host;
}

// The onboarding as the panel shows it: 800 by 500 on the window colour.
std::unique_ptr<QWidget> onboarding(OnboardingStep step) {
    auto host = std::make_unique<QWidget>();
    host->setAutoFillBackground(true);
    auto* settings = new AppSettings(host.get());
    auto* access = new FileAccessManager(false, host.get());
    settings->setOnboarding(step);
    auto* view = new OnboardingMainView(*settings, *access, host.get());
    new ThemeBackgroundModifier(view, 0.6);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 16, 0, 8);
    layout->addWidget(view);
    host->setFixedSize(800, 524);
    return host;
}

// As the program runs: the launch hotkey has its handler, so the recorder says why it
// cannot work here (nothing binds hotkeys off-screen; GNOME's words when the shots run
// with XDG_CURRENT_DESKTOP=GNOME).
std::unique_ptr<QWidget> withHotkeyWarning(std::unique_ptr<QWidget> host) {
    GlobalHotkeyService::shared().onKeyDown(HotkeyNames::launchBrindlequay(), host.get(), [] {});
    return host;
}

// No tray on this desktop, for as long as the screen lives.
std::unique_ptr<QWidget> withoutTray(SettingsTab tab) {
    TrayStatus::shared().setMissing(true);
    auto host = settingsTab(tab);
    QObject::connect(host.get(), &QObject::destroyed,
                     [] { TrayStatus::shared().setMissing(false); });
    return host;
}

// Settled once the indicator and the welcome screen have faded in.
bool onboardingSettled(QWidget* host) {
    auto* view = host->findChild<OnboardingMainView*>();
    auto* start = host->findChild<OnboardingStartView*>();
    return view && view->stepOpacity() > 0.99 && (!start || start->opacity() > 0.99);
}

const ShotRegistration registration({
    {QStringLiteral("settings-general"), [] { return settingsTab(SettingsTab::general); }, {}},
    {QStringLiteral("settings-search"), [] { return settingsTab(SettingsTab::search); }, {}},
    {QStringLiteral("settings-search-filters"),
     [] { return settingsTab(SettingsTab::searchFilters); },
     {}},
    {QStringLiteral("settings-file-system"),
     [] { return settingsTab(SettingsTab::fileSystem); },
     {}},
    {QStringLiteral("settings-home-screen"),
     [] { return settingsTab(SettingsTab::homeScreen); },
     {}},
    {QStringLiteral("settings-about"), [] { return settingsTab(SettingsTab::about); }, {}},
    {QStringLiteral("settings-acknowledgements"),
     [] {
         auto host = settingsTab(SettingsTab::about);
         host->findChild<AboutSettingsView*>()->acknowledgementsButton()->click();
         return host;
     },
     {}},
    {QStringLiteral("onboarding-welcome"), [] { return onboarding(OnboardingStep::start); },
     onboardingSettled},
    {QStringLiteral("onboarding-setup"), [] { return onboarding(OnboardingStep::preferences); },
     onboardingSettled},
    {QStringLiteral("onboarding-setup-hotkey-warning"),
     [] { return withHotkeyWarning(onboarding(OnboardingStep::preferences)); }, onboardingSettled},
    {QStringLiteral("settings-general-hotkey-warning"),
     [] { return withHotkeyWarning(settingsTab(SettingsTab::general)); },
     {}},
    {QStringLiteral("settings-general-no-tray"),
     [] { return withoutTray(SettingsTab::general); },
     {}},
    {QStringLiteral("onboarding-finish"), [] { return onboarding(OnboardingStep::demo); },
     onboardingSettled},
});

} // namespace
