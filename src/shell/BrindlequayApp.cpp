#include "shell/BrindlequayApp.h"

#include "core/AppSettings.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/PreviewPanelWindow.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsScene.h"
#include "settings/SettingsWindow.h"
#include "shell/BrindlequayAppDelegate.h"
#include "shell/FloatingPanel.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

QIcon menuBarIcon() {
    QIcon icon(QStringLiteral(":/icons/MenubarIcon.svg"));
    if (icon.availableSizes().isEmpty() && icon.pixmap(18, 18).isNull()) {
        // Only a broken build lacks it; the tray still gets something to click.
        printLine(QStringLiteral("MenubarIcon is missing; using the theme's search icon"));
        icon = QIcon::fromTheme(QStringLiteral("system-search"));
    }
    return icon;
}

} // namespace

BrindlequayApp::BrindlequayApp()
    : m_previewPanel(std::make_unique<PreviewPanelWindow>()),
      m_appDelegate(std::make_unique<BrindlequayAppDelegate>()),
      m_appSettings(defaultRecord<AppSettingsData>()), m_menu(std::make_unique<QMenu>()) {
    registerGlobalShortcuts();

    SettingsScene::declare([this] { return new SettingsWindow(m_appDelegate->settings()); });

    menuBarContent();
    m_menu->installEventFilter(this);
    // Rebuilt at every opening, so it shows the hotkey and update state of the moment.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &BrindlequayApp::menuBarContent);

    m_trayIcon = new QSystemTrayIcon(menuBarIcon(), this);
    m_trayIcon->setToolTip(QStringLiteral("Brindlequay"));
    m_trayIcon->setContextMenu(m_menu.get());
    // A click opens the menu too, as a menu-bar item does.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    m_menu->popup(QCursor::pos());
            });
    m_appSettings.observe(this, [this] { updateTrayVisibility(); });
    updateTrayVisibility();
}

BrindlequayApp::~BrindlequayApp() {
    // The window works on the delegate's settings, which go with this object.
    SettingsScene::declare({});
}

void BrindlequayApp::launch() {
    m_appDelegate->applicationWillFinishLaunching();
    QTimer::singleShot(0, this, [this] { m_appDelegate->applicationDidFinishLaunching(); });
}

void BrindlequayApp::reopen() {
    m_appDelegate->applicationShouldHandleReopen(false);
}

void BrindlequayApp::updateTrayVisibility() {
    m_trayIcon->setVisible(m_appSettings.wrappedValue().showMenuBarIcon);
}

void BrindlequayApp::menuBarContent() {
    QMenu& menu = *m_menu;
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

// The update state, the check and "About Brindlequay", then a divider.
void BrindlequayApp::addUpdateSection(QMenu& menu) {
    SettingsButton::addToMenu(menu, m_appDelegate->settings(), QStringLiteral("About Brindlequay"),
                              SettingsTab::about);
    menu.addSeparator();
}

// The recorded launch hotkey; empty while the hotkeys are not wired.
QKeySequence BrindlequayApp::launchShortcut() const {
    return {};
}

// Qt matches no action shortcut inside a popup menu of its own; the open menu takes
// its entries' shortcuts here, so Ctrl+Q quits while it is open.
bool BrindlequayApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_menu.get() || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : m_menu->actions()) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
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

void BrindlequayApp::registerGlobalShortcuts() {}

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
