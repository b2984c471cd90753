#pragma once

#include "platform/Error.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectModel.h"

#include <QHash>
#include <QList>
#include <optional>

class ObjectStore;

// A value, or the error that kept it from being read.
template <typename T> struct StoreResult {
    T value{};
    std::optional<Error> error;
    explicit operator bool() const { return !error.has_value(); }
};

// The working set of one store on the main thread. Inserts, changes and deletions
// stay pending here until `save()` writes all of them in one transaction; a failed
// save writes nothing and rolls them back, so that none of them lands later with
// another save. Fetches and counts see the pending state: inserted objects are found,
// deleted ones are not, changed values sort as changed.
class ManagedObjectContext {
public:
    explicit ManagedObjectContext(ObjectStore& store);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    ObjectStore& store() const { return m_store; }

    // A new object of the entity, pending insertion; none for an unknown entity.
    ManagedObjectPtr insertObject(const QString& entityName);
    template <typename T> std::shared_ptr<T> insert(const QString& entityName) {
        return std::dynamic_pointer_cast<T>(insertObject(entityName));
    }
    // Marks the object for deletion (a pending insert is simply dropped).
    void deleteObject(const ManagedObjectPtr& object);

    StoreResult<QList<ManagedObjectPtr>> fetch(const FetchRequest& request);
    template <typename T>
    StoreResult<QList<std::shared_ptr<T>>> fetchAs(const FetchRequest& request) {
        StoreResult<QList<ManagedObjectPtr>> fetched = fetch(request);
        StoreResult<QList<std::shared_ptr<T>>> out;
        out.error = fetched.error;
        for (const ManagedObjectPtr& object : fetched.value)
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                out.value << typed;
        return out;
    }
    StoreResult<qint64> count(const QString& entityName);

    bool hasChanges() const;
    // Writes every pending change in one transaction: all of them, or none and then
    // rollback().
    std::optional<Error> save();
    // Drops every pending change: inserted objects leave the context, deleted ones stay,
    // changed ones get their saved values back.
    void rollback();

private:
    friend class ManagedObject;
    void objectWillChange(ManagedObject* object);
    bool hasPendingChanges(const QString& entityName) const;
    ManagedObjectPtr registeredObject(const EntityDescription& entity, qint64 rowId,
                                      const QHash<QString, QVariant>& values);
    ManagedObjectPtr makeObject(const EntityDescription& entity);

    ObjectStore& m_store;
    // One instance per stored row: entity name -> row id -> object.
    QHash<QString, QHash<qint64, ManagedObjectPtr>> m_registered;
    QList<ManagedObjectPtr> m_inserted;
    QList<ManagedObjectPtr> m_updated;
    QList<ManagedObjectPtr> m_deleted;
    // The saved values of the objects in m_updated, for rollback().
    QHash<const ManagedObject*, QHash<QString, QVariant>> m_savedValues;
};
