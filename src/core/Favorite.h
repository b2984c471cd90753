#pragma once

#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectModel.h"

#include <QString>
#include <optional>

// A stored favourite: its position (highest first), its path and whether it names a
// "file" or a "folder".
class Favorite : public ManagedObject {
public:
    static inline const QString entityName = QStringLiteral("Favorite");
    static EntityDescription entityDescription();
    // All favourites, highest `order` first.
    static FetchRequest fetchRequest();

    qint32 order() const { return value(QStringLiteral("order")).toInt(); }
    void setOrder(qint32 order) { setValue(QStringLiteral("order"), order); }
    std::optional<QString> path() const;
    void setPath(const std::optional<QString>& path);
    std::optional<QString> type() const;
    void setType(const std::optional<QString>& type);
};

using FavoritePtr = std::shared_ptr<Favorite>;
using FavoriteList = QList<FavoritePtr>;
