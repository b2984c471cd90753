/*
 * Builds and owns the program's long-lived services and creates the launcher panel on first use,
 * its root view assembled from those services. Launch, reopening and loss of the active state
 * reach the delegate through its application methods. Each ends in presentLauncher, which builds
 * the panel if needed, or in hidePanel. At launch the showing waits for the event loop; on a
 * reopen it happens at once.
 */
#include "shell/BrindlequayAppDelegate.h"

#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/PreviewPanelManager.h"
#include "launcher/LauncherView.h"
#include "launcher/ThemeBackgroundModifier.h"
#include "platform/store/AppPaths.h"
#include "settings/OnboardingMainView.h"
#include "shell/FloatingPanel.h"
#include "shell/LauncherScreens.h"
#include "shell/updates/UpdaterController.h"

#include <QGuiApplication>
#include <QTimer>

// Members are built in declaration order, not the order written here, so m_typedPaths is already
// default-built when m_fileSearchService takes it, and m_fileIndex exists before m_indexRules.
BrindlequayAppDelegate::BrindlequayAppDelegate()
    : m_fileIndex(AppPaths::cacheDir() + QStringLiteral("/index.sqlite")),
      m_indexRules(*m_fileIndex), m_persistence(PersistenceController::defaultStorePath()),
      m_fileSearchService(m_fileIndex.get(), *m_typedPaths),
      m_fileAccessManager(std::make_unique<FileAccessManager>(false)),
      m_settings(std::make_unique<AppSettings>()),
      m_updaterController(std::make_unique<UpdaterController>()) {
    // The index's changes are saved when the program quits, if that fits in a third of
    // the 300 ms a Quit may take.
    connect(qApp, &QCoreApplication::aboutToQuit, m_fileIndex.get(),
            [index = m_fileIndex.get()] { index->close(std::chrono::milliseconds(100)); });
    // The lambda keeps the last state it saw in its mutable capture, so only a change out of
    // ApplicationActive hides the panel; Inactive to Hidden, for example, calls nothing.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this, previous = qApp->applicationState()](Qt::ApplicationState state) mutable {
                if (previous == Qt::ApplicationActive && state != Qt::ApplicationActive)
                    applicationDidResignActive();
                previous = state;
            });
}

BrindlequayAppDelegate::~BrindlequayAppDelegate() = default;

// The factory is not called here; FloatingPanel's constructor calls it once, while m_launcher is
// still null.
FloatingPanel& BrindlequayAppDelegate::launcher() {
    if (!m_launcher)
        m_launcher = std::make_unique<FloatingPanel>(QStringLiteral("Launcher"),
                                                     [this] { return makeLauncherRootView(); });
    return *m_launcher;
}

void BrindlequayAppDelegate::showLauncher() {
    QTimer::singleShot(kShowLauncherDelayMs, this, [this] { presentLauncher(); });
}

// orderFrontAndMakeKey marks this showing as having asked for the keyboard, so the deferred
// activation that becomeKeyWindow schedules does not ask a second time.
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
    environment.updateStatusManager = m_updateStatus.get();
    environment.updaterController = m_updaterController.get();
    environment.fileSearchService = m_fileSearchService.get();
    environment.finderManager = m_finderManager.get();
    environment.managedObjectContext = &m_persistence->viewContext();
    // Given as a function because this runs inside the panel's constructor, before launcher() can
    // return the panel; the manager is reached only when asked for.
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
    if (m_settings->appSettings().onboarding != OnboardingStep::done)
        showLauncher();
}

// Builds the panel if none exists; hidePanel leaves it showing while onboarding is unfinished.
void BrindlequayAppDelegate::applicationDidResignActive() {
    launcher().hidePanel();
}

// Shows the panel at once, without showLauncher's delay, whatever hasVisibleWindows says.
bool BrindlequayAppDelegate::applicationShouldHandleReopen(bool) {
    presentLauncher();
    return true;
}
