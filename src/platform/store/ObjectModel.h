#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class ManagedObject;

// The kinds of value an attribute holds. A missing value is stored as NULL.
enum class AttributeType {
    Integer32, // int
    Text,      // QString
    Date,      // QDateTime, kept as milliseconds since the epoch (UTC)
};

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::Text;
};

// One kind of stored object: a table of its own in the store.
struct EntityDescription {
    QString name;
    QList<AttributeDescription> attributes;
    // Makes the object a fetched or inserted row becomes; a plain ManagedObject when unset.
    std::function<std::shared_ptr<ManagedObject>()> instantiate;

    const AttributeDescription* attribute(const QString& key) const {
        for (const AttributeDescription& a : attributes)
            if (a.name == key)
                return &a;
        return nullptr;
    }
};

// The entities one store keeps.
struct ObjectModel {
    QString name;
    QList<EntityDescription> entities;

    const EntityDescription* entity(const QString& entityName) const {
        for (const EntityDescription& e : entities)
            if (e.name == entityName)
                return &e;
        return nullptr;
    }
};

struct SortDescriptor {
    QString key;
    bool ascending = true;
};

// Which objects to fetch and in what order; a limit of 0 means no limit.
struct FetchRequest {
    QString entityName;
    QList<SortDescriptor> sortDescriptors;
    qint64 fetchLimit = 0;
};
