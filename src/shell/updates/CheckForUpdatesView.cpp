/*
 * Adds update entries to a tray menu: a disabled version row, then either "Check for Updates" or
 * an accent-coloured "Update Available" entry, then About and a separator. The view is parented to
 * the menu and owns both update actions. refresh() keeps one of them in the menu, inserted before
 * About, and follows the shared status manager's updateAvailable and the view model's
 * canCheckForUpdates. Both update actions run the same check on the updater, through a QPointer
 * that skips it once the updater has gone.
 */
#include "shell/updates/CheckForUpdatesView.h"

#include "core/AppSettings.h"
#include "platform/updates/BundleInfo.h"
#include "platform/updates/Updater.h"
#include "shell/updates/CheckForUpdatesViewModel.h"
#include "shell/updates/UpdateStatusManager.h"
#include "ui/Symbols.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWidgetAction>

namespace {

// Read on each call, so the icon built in addTo and every row created later take the palette's
// highlight colour at that moment.
QColor accentColor() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

// In a menu drawn by the program the row shows symbol and text in the accent colour;
// a menu exported to the desktop's tray host gets the action's own (tinted) icon and text.
class AccentAction : public QWidgetAction {
public:
    using QWidgetAction::QWidgetAction;

protected:
    // Each menu that shows the action gets its own row: the icon at 16 by 16 and a label whose
    // WindowText is the accent colour. The event filter sends the row's clicks through
    // eventFilter.
    QWidget* createWidget(QWidget* parent) override {
        auto* row = new QWidget(parent);
        row->setAttribute(Qt::WA_Hover);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 3, 8, 3);
        layout->setSpacing(4);
        auto* symbol = new QLabel(row);
        symbol->setPixmap(icon().pixmap(16, 16));
        auto* label = new QLabel(text(), row);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, accentColor());
        label->setPalette(palette);
        layout->addWidget(symbol, 0, Qt::AlignVCenter);
        layout->addWidget(label, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        row->installEventFilter(this);
        return row;
    }

    // The press is swallowed so the release reaches this filter too. The release hides every QMenu
    // among the row's ancestors, then triggers the action.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            return true; // the row takes the click, so the release comes here too
        if (event->type() == QEvent::MouseButtonRelease) {
            for (QWidget* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
                if (auto* menu = qobject_cast<QMenu*>(w))
                    menu->hide();
            trigger();
            return true;
        }
        return QWidgetAction::eventFilter(watched, event);
    }
};

} // namespace

// A short version "1.4" and a build "212" give "Version 1.4 (212)". A missing dictionary or either
// key missing gives nullopt, and then no version row is added.
std::optional<QString> CheckForUpdatesView::versionString(const std::optional<QVariantMap>& info) {
    if (!info)
        return std::nullopt;
    const auto shortVersion =
        BundleInfo::string(*info, QStringLiteral("CFBundleShortVersionString"));
    const auto build = BundleInfo::string(*info, QStringLiteral("CFBundleVersion"));
    if (!shortVersion || !build)
        return std::nullopt;
    return QStringLiteral("Version ") + *shortVersion + QStringLiteral(" (") + *build +
           QStringLiteral(")");
}

// Parented to the menu, so the view and the actions it owns are deleted with the menu.
CheckForUpdatesView::CheckForUpdatesView(QMenu* menu, Updater* updater)
    : QObject(menu), m_menu(menu), m_viewModel(new CheckForUpdatesViewModel(updater, this)) {}

CheckForUpdatesView* CheckForUpdatesView::addTo(QMenu* menu, Updater* updater,
                                                AppSettings* settings,
                                                std::function<void(SettingsTab)> openSettings) {
    auto* view = new CheckForUpdatesView(menu, updater);
    // Guards against a menu entry triggered after the updater is destroyed: the check then does
    // nothing.
    QPointer<Updater> target(updater);
    auto check = [target] {
        if (target)
            target->checkForUpdates();
    };

    // Added before the other entries, so the version row sits at the top of this group.
    if (const auto version = versionString(BundleInfo::infoDictionary())) {
        view->m_version = menu->addAction(*version);
        view->m_version->setEnabled(false);
    }

    // Only one of the two is in the menu at a time; the view owns both.
    view->m_check = new QAction(QStringLiteral("Check for Updates"), view);
    connect(view->m_check, &QAction::triggered, view, check);

    auto* available = new AccentAction(view);
    available->setText(QStringLiteral("Update Available"));
    available->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.down.fill"), accentColor()));
    connect(available, &QAction::triggered, view, check);
    view->m_updateAvailable = available;

    // About is added right away; refresh() places whichever update action it shows just before it.
    view->m_about = menu->addAction(QStringLiteral("About Brindlequay"));
    QPointer<AppSettings> appSettings(settings);
    // An openSettings callback is used when given. Otherwise the About tab is only selected in the
    // settings, and only if they still exist.
    connect(view->m_about, &QAction::triggered, view, [appSettings, openSettings] {
        if (openSettings)
            openSettings(SettingsTab::about);
        else if (appSettings)
            appSettings->setSelectedSettingsTab(SettingsTab::about);
    });
    menu->addSeparator();

    UpdateStatusManager& status = UpdateStatusManager::shared();
    connect(&status, &UpdateStatusManager::updateAvailableChanged, view,
            &CheckForUpdatesView::refresh);
    connect(view->m_viewModel, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, view,
            &CheckForUpdatesView::refresh);
    // Without this first call neither update action is in the menu until one of the two signals
    // fires.
    view->refresh();
    return view;
}

// canCheckForUpdates governs only the check entry; Update Available is always enabled.
void CheckForUpdatesView::refresh() {
    const bool available = UpdateStatusManager::shared().updateAvailable();
    m_check->setVisible(!available);
    m_check->setEnabled(m_viewModel->canCheckForUpdates());
    m_updateAvailable->setVisible(available);
    m_updateAvailable->setEnabled(true);

    // Hiding is not enough: a menu keeps a hidden widget action's row widget on screen,
    // over whatever row takes its place. Leaving the menu deletes that widget.
    QAction* shown = available ? m_updateAvailable : m_check;
    QAction* other = available ? m_check : m_updateAvailable;
    // The contains checks make a repeated refresh harmless. When updateAvailable turns true,
    // m_check is removed and m_updateAvailable goes in before m_about; a second refresh then finds
    // nothing to move.
    if (m_menu->actions().contains(other))
        m_menu->removeAction(other);
    if (!m_menu->actions().contains(shown))
        m_menu->insertAction(m_about, shown);
}
