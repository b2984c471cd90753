#include "shell/BrindlequayApp.h"

#include "core/AppSettings.h"
#include "core/TrayStatus.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/hotkeys/SessionHotkeyBackend.h"
#include "platform/store/UserDefaults.h"
#include "platform/widgets/PreviewPanelWindow.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsScene.h"
#include "settings/SettingsWindow.h"
#include "shell/BrindlequayAppDelegate.h"
#include "shell/FloatingPanel.h"
#include "shell/TrayHostWatcher.h"
#include "shell/TrayMenu.h"
#include "shell/updates/CheckForUpdatesView.h"
#include "shell/updates/UpdaterController.h"
#include "shell/windowing/WindowActivation.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

QIcon menuBarIcon() {
    QIcon icon(QStringLiteral(":/icons/TrayIcon.svg"));
    if (icon.availableSizes().isEmpty() && icon.pixmap(18, 18).isNull()) {
        // Only a broken build lacks it; the tray still gets something to click.
        printLine(QStringLiteral("TrayIcon is missing; using the theme's search icon"));
        icon = QIcon::fromTheme(QStringLiteral("system-search"));
    }
    return icon;
}

// Each hotkey name with what its press does.
struct HotkeyHandler {
    const QString& (*name)();
    void (BrindlequayApp::*run)();
};
const HotkeyHandler kHotkeyHandlers[] = {
    {&HotkeyNames::launchBrindlequay, &BrindlequayApp::onLaunchBrindlequay},
    {&HotkeyNames::loadSelectedFilesFromFinder, &BrindlequayApp::onLoadSelectedFilesFromFinder},
    {&HotkeyNames::browseFinderWindows, &BrindlequayApp::onBrowseFinderWindows},
};

} // namespace

BrindlequayApp::BrindlequayApp()
    : m_hotkeys(UserDefaults::standard(), SessionHotkeyBackend::create(),
                HotkeyNames::withDefaults()),
      m_previewPanel(std::make_unique<PreviewPanelWindow>()),
      m_appSettings(defaultRecord<AppSettingsData>()),
      m_launchBrindlequay(HotkeyNames::launchBrindlequay(), *m_hotkeys),
      m_menu(std::make_unique<TrayMenu>()) {
    // The hotkeys are taken before the delegate builds the long-lived objects; none is
    // handled before the event loop runs.
    registerGlobalShortcuts();
    m_appDelegate = std::make_unique<BrindlequayAppDelegate>();

    SettingsScene::declare([this] {
        return new SettingsWindow(m_appDelegate->settings(), m_appDelegate->fileAccessManager(),
                                  m_appDelegate->updaterController().updater());
    });

    menuBarContent();
    m_menu->installEventFilter(this);
    // The update section follows the update state by itself; the launch entry's
    // shortcut needs a rebuild when the hotkey is recorded anew.
    connect(m_hotkeys.get(), &GlobalHotkeyService::shortcutChanged, this,
            [this](const QString& name) {
                if (name == m_launchBrindlequay.name())
                    menuBarContent();
            });

    // Qt decides once, at the first tray icon, between a StatusNotifier item and an
    // XEmbed icon, by what is there then (Qt 6.4), and an item registers only with a
    // watcher that exists. So the icon is made when a host is there, not before.
    m_trayHosts = std::make_unique<TrayHostWatcher>();
    connect(m_trayHosts.get(), &TrayHostWatcher::hostAppeared, this,
            &BrindlequayApp::createTrayIcon);
    // Without a tray nothing on screen says how to quit: standard output and Settings do.
    connect(m_trayHosts.get(), &TrayHostWatcher::hostMissing, this, [] {
        TrayStatus::shared().setMissing(true);
        printLine(TrayStatus::missingText());
    });
    connect(m_trayHosts.get(), &TrayHostWatcher::hostAppeared, this, [] {
        if (!TrayStatus::shared().isMissing())
            return;
        TrayStatus::shared().setMissing(false);
        printLine(QStringLiteral("A tray is available now."));
    });
    if (m_trayHosts->hasHost())
        createTrayIcon();
    m_appSettings.observe(this, [this] { updateTrayVisibility(); });
}

BrindlequayApp::~BrindlequayApp() {
    // The window works on the delegate's settings, which go with this object.
    SettingsScene::declare({});
}

void BrindlequayApp::launch(const LaunchRequest& request) {
    setActivationToken(request.activationToken);
    m_appDelegate->applicationWillFinishLaunching();
    QTimer::singleShot(0, this, [this, request] {
        m_appDelegate->applicationDidFinishLaunching();
        // A plain first launch shows nothing more than the delegate decided.
        if (request.kind != LaunchRequest::Kind::open)
            handle(request);
    });
}

void BrindlequayApp::handle(const LaunchRequest& request) {
    setActivationToken(request.activationToken);
    switch (request.kind) {
    case LaunchRequest::Kind::open:
        reopen();
        break;
    case LaunchRequest::Kind::hotkey:
        runHotkey(request.hotkeyName);
        break;
    case LaunchRequest::Kind::settings:
        SettingsButton::openSettings(m_appDelegate->settings(), SettingsTab::general);
        // No click in the program asked for it: the window manager hands over the keyboard
        // only for the launch's token, or a request as the taskbar sends it.
        if (QWidget* window = SettingsScene::window())
            activateWindowNow(window);
        break;
    case LaunchRequest::Kind::quit:
        quit();
        break;
    }
}

void BrindlequayApp::reopen() {
    m_appDelegate->applicationShouldHandleReopen(false);
}

void BrindlequayApp::createTrayIcon() {
    // Once made, Qt's icon follows its host through restarts by itself.
    if (m_trayIcon)
        return;
    m_trayIcon = new QSystemTrayIcon(menuBarIcon(), this);
    m_trayIcon->setToolTip(QStringLiteral("Brindlequay"));
    m_trayIcon->setContextMenu(m_menu.get());
    // Both clicks open the menu at the pointer, as a menu-bar item does. An XEmbed icon
    // opens it on a right click itself; a StatusNotifier host only reports the click.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) &&
                    !m_menu->isVisible())
                    m_menu->popup(QCursor::pos());
            });
    updateTrayVisibility();
}

void BrindlequayApp::updateTrayVisibility() {
    if (m_trayIcon)
        m_trayIcon->setVisible(m_appSettings.wrappedValue().showMenuBarIcon);
}

void BrindlequayApp::menuBarContent() {
    QMenu& menu = *m_menu;
    delete m_updateSection;
    menu.clear();

    QAction* open = menu.addAction(QStringLiteral("Open Brindlequay"));
    open->setShortcut(launchShortcut());
    connect(open, &QAction::triggered, this, &BrindlequayApp::openLauncher);
    menu.addSeparator();

    QAction* settings = SettingsButton::addToMenu(menu, m_appDelegate->settings(),
                                                  QStringLiteral("Settings"), SettingsTab::general);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu.addSeparator();

    addUpdateSection(menu);

    QAction* quitAction = menu.addAction(QStringLiteral("Quit"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitAction, &QAction::triggered, this, &BrindlequayApp::quit);
}

// The version, the update check or the waiting update, "About Brindlequay", a divider.
void BrindlequayApp::addUpdateSection(QMenu& menu) {
    AppSettings& settings = m_appDelegate->settings();
    m_updateSection = CheckForUpdatesView::addTo(
        &menu, m_appDelegate->updaterController().updater(), &settings,
        [&settings](SettingsTab tab) { SettingsButton::openSettings(settings, tab); });
}

QKeySequence BrindlequayApp::launchShortcut() const {
    return m_launchBrindlequay.keyboardShortcut().value_or(QKeySequence());
}

// Qt matches no action shortcut inside a popup menu of its own; the open menu takes
// its entries' shortcuts here, so Ctrl+Q quits while it is open.
bool BrindlequayApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_menu.get() || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : m_menu->actions()) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled() &&
            action->isVisible()) {
            m_menu->close();
            action->trigger();
            return true;
        }
    }
    return false;
}

void BrindlequayApp::openLauncher() {
    m_appDelegate->presentLauncher();
}

void BrindlequayApp::quit() {
    QCoreApplication::quit();
}

void BrindlequayApp::registerGlobalShortcuts() {
    for (const HotkeyHandler& handler : kHotkeyHandlers)
        m_hotkeys->onKeyDown(handler.name(), this, [this, run = handler.run] { (this->*run)(); });
}

void BrindlequayApp::runHotkey(const QString& name) {
    for (const HotkeyHandler& handler : kHotkeyHandlers) {
        if (handler.name() == name) {
            (this->*handler.run)();
            return;
        }
    }
    printLine(QStringLiteral("No hotkey is named ") + name);
}

void BrindlequayApp::onLaunchBrindlequay() {
    m_appDelegate->showLauncher();
}

void BrindlequayApp::onLoadSelectedFilesFromFinder() {
    postAndShowLauncher(selectedFilesFromFinderNotification);
}

void BrindlequayApp::onBrowseFinderWindows() {
    postAndShowLauncher(browseFinderWindowsNotification);
}

void BrindlequayApp::postAndShowLauncher(const QString& notification) {
    // The root view must exist, and be listening, before the post.
    m_appDelegate->launcher();
    NotificationCenter::defaultCenter().post(notification);
    m_appDelegate->showLauncher();
}
