/*
 * Builds the Home Screen tab around one Stepper. A user step writes the value into AppSettings,
 * and every AppSettings change (and the call here) sets the stepper back to the stored count.
 */
#include "settings/HomeScreenSettingsView.h"

#include "core/AppSettings.h"
#include "settings/SettingsLayout.h"
#include "settings/Stepper.h"

#include <QVBoxLayout>

HomeScreenSettingsView::HomeScreenSettingsView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings),
      m_favorites(new Stepper(QStringLiteral("Number of favorites to show: "), kFavoritesMinimum,
                              kFavoritesMaximum)) {
    setObjectName(QStringLiteral("HomeScreenSettingsView"));
    QVBoxLayout* column = SettingsLayout::column(this);
    // The stepper gets its parent here, from the layout.
    column->addWidget(m_favorites);
    column->addStretch(1);
    connect(m_favorites, &Stepper::valueStepped, this,
            [this](qint64 value) { m_settings.setFavoritesCount(value); });
    auto sync = [this] { m_favorites->setValue(m_settings.favoritesCount()); };
    connect(&m_settings, &AppSettings::changed, this, sync);
    sync();
}
