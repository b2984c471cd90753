/*
 * Declares the Home Screen tab. Its stepper's bounds are the ones HomeScreenSettingsData defines,
 * so the view offers the same range the stored settings use.
 */
#pragma once

#include "core/SettingsRecords.h"

#include <QWidget>

class AppSettings;
class Stepper;

// The Home Screen tab: how many favourites the home screen shows.
class HomeScreenSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFavoritesMinimum = HomeScreenSettingsData::kFavoritesMinimum;
    static constexpr qint64 kFavoritesMaximum = HomeScreenSettingsData::kFavoritesMaximum;

    explicit HomeScreenSettingsView(AppSettings& settings, QWidget* parent = nullptr);

    Stepper* favoritesStepper() const { return m_favorites; }

private:
    AppSettings& m_settings;
    Stepper* m_favorites;
};
