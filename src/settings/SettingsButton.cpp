#include "settings/SettingsButton.h"

#include "core/AppSettings.h"
#include "settings/SettingsScene.h"
#include "ui/Symbols.h"

#include <QEvent>

#include <QMenu>

SettingsButton::SettingsButton(AppSettings& settings, const QString& label, bool iconOnly,
                               SettingsTab tab, QWidget* parent)
    : QPushButton(parent), m_settings(settings), m_label(label), m_iconOnly(iconOnly), m_tab(tab) {
    if (iconOnly) {
        updateSymbol();
    } else {
        setText(label);
    }
    connect(this, &QPushButton::clicked, this, [this] { openSettings(); });
}

void SettingsButton::openSettings(AppSettings& settings, SettingsTab tab) {
    // Stored first: a window that is already open switches to the tab at once.
    settings.setSelectedSettingsTab(tab);
    // Opening also raises the window and asks for the keyboard, which brings the
    // program to the front.
    SettingsScene::open();
}

QAction* SettingsButton::addToMenu(QMenu& menu, AppSettings& settings, const QString& label,
                                   SettingsTab tab) {
    QAction* action = menu.addAction(label);
    // Titles are shown as given; '&' must not turn into a mnemonic.
    action->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    QObject::connect(action, &QAction::triggered, &settings,
                     [&settings, tab] { openSettings(settings, tab); });
    return action;
}

void SettingsButton::updateSymbol() {
    setIcon(Symbols::icon(QStringLiteral("gearshape"), palette().color(QPalette::ButtonText)));
}

void SettingsButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (m_iconOnly && event->type() == QEvent::PaletteChange)
        updateSymbol();
}
