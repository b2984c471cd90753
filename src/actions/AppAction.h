#pragma once

#include "core/File.h"
#include "core/FileSearch.h"
#include "ui/IconInfo.h"
#include "ui/KeyboardShortcut.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

// The home screen's sections, in their order on screen.
enum class AppActionCategory : quint8 { appUpdate, favorites, recentSearches, finder };

// The category's name: "Updates", "Favorites", "Recent Searches", "Finder".
QString rawValue(AppActionCategory category);
// The section header on screen: the name, with "File Manager" for the file manager's rows.
QString sectionTitle(AppActionCategory category);
// The category whose name is exactly `text`.
std::optional<AppActionCategory> appActionCategory(const QString& text);
const QList<AppActionCategory>& allAppActionCategories();

// One home-screen row: a ready-made command. Built afresh at every use; equal, hashed and
// identified by `id` alone, so a kept selection matches the rebuilt row.
struct AppAction {
    using Data = std::variant<std::monostate, FilePtr, FileSearchPtr>;

    QString id;
    QString title;
    std::optional<QString> secondaryTitle;
    // An invalid colour draws the icon in the palette's text colour.
    IconInfo icon;
    AppActionCategory category = AppActionCategory::finder;
    Data data;
    std::optional<KeyboardShortcut> shortcut;
    std::function<void()> action;

    bool operator==(const AppAction& other) const { return id == other.id; }

    // The favourite row's file; none for every other row.
    FilePtr file() const;
};

size_t qHash(const AppAction& action, size_t seed = 0);

// The home-screen row the launcher keeps selected; shared by the home screen and the
// action bar. It announces a change only when another row (or none) is selected.
class AppActionSelection : public QObject {
    Q_OBJECT
public:
    explicit AppActionSelection(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<AppAction>& value() const { return m_value; }
    void setValue(const std::optional<AppAction>& value);

signals:
    void changed();

private:
    std::optional<AppAction> m_value;
};
