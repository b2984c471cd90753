#include "shell/BrindlequayAppDelegate.h"

#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/PersistenceController.h"
#include "core/PreviewPanelManager.h"
#include "launcher/LauncherView.h"
#include "launcher/ThemeBackgroundModifier.h"
#include "settings/OnboardingMainView.h"
#include "shell/FloatingPanel.h"
#include "shell/LauncherScreens.h"
#include "shell/updates/UpdateStatusManager.h"
#include "shell/updates/UpdaterController.h"

#include <QGuiApplication>
#include <QTimer>

BrindlequayAppDelegate::BrindlequayAppDelegate()
    : m_fileAccessManager(std::make_unique<FileAccessManager>(false)),
      m_settings(std::make_unique<AppSettings>()) {
    UpdateStatusManager::shared(); // the updater reports to it from the start
    m_updaterController = std::make_unique<UpdaterController>();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this, previous = qApp->applicationState()](Qt::ApplicationState state) mutable {
                if (previous == Qt::ApplicationActive && state != Qt::ApplicationActive)
                    applicationDidResignActive();
                previous = state;
            });
}

BrindlequayAppDelegate::~BrindlequayAppDelegate() = default;

FloatingPanel& BrindlequayAppDelegate::launcher() {
    if (!m_launcher)
        m_launcher = std::make_unique<FloatingPanel>(QStringLiteral("Launcher"), *this);
    return *m_launcher;
}

void BrindlequayAppDelegate::showLauncher() {
    QTimer::singleShot(kShowLauncherDelayMs, this, [this] { presentLauncher(); });
}

void BrindlequayAppDelegate::presentLauncher() {
    FloatingPanel& panel = launcher();
    panel.centerOnScreen();
    panel.orderFrontAndMakeKey();
    panel.becomeKeyWindow();
}

QWidget* BrindlequayAppDelegate::makeLauncherRootView() {
    LauncherEnvironment environment;
    environment.fileAccessManager = m_fileAccessManager.get();
    environment.settings = m_settings.get();
    environment.updateStatusManager = &UpdateStatusManager::shared();
    environment.updaterController = m_updaterController.get();
    environment.fileSearchService = &fileSearchService();
    environment.finderManager = &finderManager();
    environment.managedObjectContext = &PersistenceController::shared().viewContext();
    environment.appDelegate = this;
    environment.previewPanelManager = [this]() -> PreviewPanelManager& {
        return launcher().previewPanelManager();
    };
    auto* root = new LauncherView(std::move(environment));
    installActionScreens(*root);
    auto* onboarding = new OnboardingMainView(*m_settings, *m_fileAccessManager);
    auto* background =
        new ThemeBackgroundModifier(onboarding, FloatingPanel::kRootViewBackgroundOpacity, root);
    background->setWindowCornerRadius(FloatingPanel::kCornerRadius);
    root->setOnboardingView(onboarding);
    return root;
}

void BrindlequayAppDelegate::applicationWillFinishLaunching() {
    // Nothing to switch here: the program never has a taskbar entry, since its only
    // windows are a tool window and the settings window, and closing them never quits.
}

void BrindlequayAppDelegate::applicationDidFinishLaunching() {
    // The file index keeps itself complete and fresh from launch on, in the background,
    // so the first search finds everything.
    FileSearchService::shared();
    if (m_settings->appSettings().onboarding != OnboardingStep::done)
        showLauncher();
}

void BrindlequayAppDelegate::applicationDidResignActive() {
    launcher().hidePanel();
}

bool BrindlequayAppDelegate::applicationShouldHandleReopen(bool) {
    presentLauncher();
    return true;
}
