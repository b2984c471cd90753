/*
 * Builds a fixed-size settings window with one tab per entry of tabs(); each page is made by its
 * own view and named by the entry's view string. The selected tab is kept in AppSettings in both
 * directions: a tab change stores its tag, and any AppSettings::changed runs showStoredTab, which
 * moves to the stored tab and sets the window title. Escape and Ctrl+W close the window, which
 * only hides it because WA_DeleteOnClose is off.
 */
#include "settings/SettingsWindow.h"

#include "core/AppSettings.h"
#include "platform/updates/BundleInfo.h"
#include "settings/AboutSettingsView.h"
#include "settings/FileSystemSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/HomeScreenSettingsView.h"
#include "settings/SearchFiltersSettingsView.h"
#include "settings/SearchSettingsView.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QKeyEvent>
#include <QProxyStyle>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Tabs with half the style's space around their labels: six fit the window's width at
// any scale, none clipped at the right edge.
class CompactTabs : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Halves only the horizontal space around tab labels; every other metric comes from the base
    // style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? base / 2 : base;
    }
};

} // namespace

// The order is fixed: an entry's position in this list is its tab's index in the tab widget, which
// showStoredTab, selectedTab and page rely on.
const QList<SettingsWindow::Tab>& SettingsWindow::tabs() {
    static const QList<Tab> list{
        {QStringLiteral("General"), QStringLiteral("gear"), SettingsTab::general,
         QStringLiteral("GeneralSettingsView")},
        {QStringLiteral("Search"), QStringLiteral("magnifyingglass.circle"), SettingsTab::search,
         QStringLiteral("SearchSettingsView")},
        {QStringLiteral("Search filters"), QStringLiteral("sparkle.magnifyingglass"),
         SettingsTab::searchFilters, QStringLiteral("SearchFiltersSettingsView")},
        {QStringLiteral("File System"), QStringLiteral("folder"), SettingsTab::fileSystem,
         QStringLiteral("FileSystemSettingsView")},
        {QStringLiteral("Home Screen"), QStringLiteral("house"), SettingsTab::homeScreen,
         QStringLiteral("HomeScreenSettingsView")},
        {QStringLiteral("About"), QStringLiteral("info.circle"), SettingsTab::about,
         QStringLiteral("AboutSettingsView")},
    };
    return list;
}

SettingsWindow::SettingsWindow(AppSettings& settings, FileAccessManager& fileAccessManager,
                               Updater* updater, QWidget* parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_tabWidget(new QTabWidget(this)) {
    setObjectName(QStringLiteral("SettingsView"));
    // Closing only hides the window, so reopening shows it as it was left.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_tabWidget);
    setFixedSize(600, 500);

    // Captures the constructor's arguments by reference; it is called only within this
    // constructor.
    auto makePage = [&](SettingsTab tab) -> QWidget* {
        switch (tab) {
        case SettingsTab::general:
            return new GeneralSettingsView(settings, updater);
        case SettingsTab::search:
            return new SearchSettingsView(settings);
        case SettingsTab::searchFilters:
            return new SearchFiltersSettingsView(settings);
        case SettingsTab::fileSystem:
            return new FileSystemSettingsView(settings, fileAccessManager);
        case SettingsTab::homeScreen:
            return new HomeScreenSettingsView(settings);
        case SettingsTab::about:
            return new AboutSettingsView(BundleInfo::infoDictionary());
        }
        // A tag the switch does not list still gets an empty page, so tab indexes stay aligned
        // with tabs().
        return new QWidget;
    };
    // Six tabs fit the 560 between the window's margins only when kept compact.
    QTabBar* bar = m_tabWidget->tabBar();
    bar->setFont(TextStyles::font(TextStyle::Subheadline));
    bar->setIconSize(QSize(12, 12));
    bar->setExpanding(false);
    bar->setUsesScrollButtons(false);
    // Parented to the bar, which keeps it alive as long as the bar uses it; setStyle does not take
    // ownership.
    auto* compact = new CompactTabs;
    compact->setParent(bar);
    bar->setStyle(compact);
    // Icons are tinted once, with the window text colour at construction.
    const QColor ink = palette().color(QPalette::WindowText);
    for (const Tab& tab : tabs()) {
        QWidget* page = makePage(tab.tag);
        page->setObjectName(tab.view);
        m_tabWidget->addTab(page, Symbols::icon(tab.symbol, ink), tab.title);
    }
    // Runs before the currentChanged connection, so opening on the stored tab writes nothing back.
    showStoredTab();

    connect(m_tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index >= tabs().size())
            return;
        setWindowTitle(tabs()[index].title);
        // The guard keeps a change coming from showStoredTab from storing the same tag again and
        // raising changed once more.
        if (m_settings.selectedSettingsTab() != tabs()[index].tag)
            m_settings.setSelectedSettingsTab(tabs()[index].tag);
    });
    connect(&m_settings, &AppSettings::changed, this, &SettingsWindow::showStoredTab);
    // A recorder that listens takes the key first (a shortcut override).
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
            &QWidget::close);
}

// Plain Escape closes the window; with any modifier the key goes to the base handler.
void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A stored tag with no entry leaves the current tab and title as they are.
void SettingsWindow::showStoredTab() {
    const SettingsTab stored = m_settings.selectedSettingsTab();
    for (int i = 0; i < tabs().size(); ++i) {
        if (tabs()[i].tag == stored) {
            m_tabWidget->setCurrentIndex(i);
            setWindowTitle(tabs()[i].title);
            return;
        }
    }
}

// Falls back to general while no tab is current (index -1).
SettingsTab SettingsWindow::selectedTab() const {
    const int index = m_tabWidget->currentIndex();
    return index >= 0 && index < tabs().size() ? tabs()[index].tag : SettingsTab::general;
}

// Returns the page at the tag's position, or null when the tag has no entry.
QWidget* SettingsWindow::page(SettingsTab tab) const {
    for (int i = 0; i < tabs().size(); ++i)
        if (tabs()[i].tag == tab)
            return m_tabWidget->widget(i);
    return nullptr;
}
