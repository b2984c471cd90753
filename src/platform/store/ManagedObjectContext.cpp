/*
 * Keeps one store's pending inserts, updates and deletions as lists of shared objects, beside a
 * registry that maps entity and row id to the single instance of each fetched or saved row.
 * Objects report edits through objectWillChange, which records their values before the first
 * change. fetch and count merge the store's rows with the pending lists. save passes the three
 * lists to ObjectStore::commit, and only on success assigns row ids and clears the lists. rollback
 * puts back the recorded values.
 */
#include "platform/store/ManagedObjectContext.h"

#include "platform/store/ObjectStore.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>

namespace {

// Membership is by pointer identity, because two distinct objects may hold equal values.
bool contains(const QList<ManagedObjectPtr>& list, const ManagedObject* object) {
    return std::any_of(list.begin(), list.end(),
                       [object](const ManagedObjectPtr& o) { return o.get() == object; });
}

void removeFrom(QList<ManagedObjectPtr>& list, const ManagedObject* object) {
    list.removeIf([object](const ManagedObjectPtr& o) { return o.get() == object; });
}

// The order the store sorts by: missing values first, then by value.
int compareValues(const QVariant& a, const QVariant& b) {
    const bool hasA = a.isValid(), hasB = b.isValid();
    // If a is missing and b is present, the result is 0 - 1 = -1, so missing values sort first
    // when ascending; two missing values compare equal.
    if (!hasA || !hasB)
        return int(hasA) - int(hasB);
    // The kind is taken from a alone, and b is converted to it; dates compare as epoch
    // milliseconds, the form the store keeps them in.
    if (a.userType() == QMetaType::QDateTime) {
        const qint64 x = a.toDateTime().toMSecsSinceEpoch(), y = b.toDateTime().toMSecsSinceEpoch();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.userType() == QMetaType::QString) {
        // Strings compare by their UTF-8 bytes, which matches SQLite's default binary collation,
        // so the order here agrees with the store's ORDER BY.
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Every other value, Integer32 included, compares as a 64-bit integer.
    const qint64 x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

ManagedObjectContext::ManagedObjectContext(ObjectStore& store) : m_store(store) {}

ManagedObjectContext::~ManagedObjectContext() {
    // Objects may outlive the context; they must not call back into it.
    auto detach = [](const ManagedObjectPtr& o) { o->m_context = nullptr; };
    // Updated and deleted objects are registered too, so these three loops reach every object the
    // context hands out.
    for (const auto& byId : std::as_const(m_registered))
        std::for_each(byId.begin(), byId.end(), detach);
    std::for_each(m_inserted.begin(), m_inserted.end(), detach);
    std::for_each(m_deleted.begin(), m_deleted.end(), detach);
}

ManagedObjectPtr ManagedObjectContext::makeObject(const EntityDescription& entity) {
    // instantiate may return a subclass; when it is unset or returns null, a plain ManagedObject
    // is made, so the result is never null.
    ManagedObjectPtr object = entity.instantiate ? entity.instantiate() : nullptr;
    if (!object)
        object = std::make_shared<ManagedObject>();
    object->m_context = this;
    object->m_entityName = entity.name;
    return object;
}

ManagedObjectPtr ManagedObjectContext::insertObject(const QString& entityName) {
    const EntityDescription* entity = m_store.model().entity(entityName);
    if (!entity)
        return nullptr;
    ManagedObjectPtr object = makeObject(*entity);
    // The UUID names the object in objectUri until save assigns a row id; m_rowId stays 0, which
    // is how isTemporary and deleteObject recognise an unsaved object.
    object->m_temporaryId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_inserted << object;
    return object;
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
    if (!object || object->m_context != this)
        return;
    // An unsaved object only needs to leave m_inserted, because nothing of it has been written.
    if (object->m_rowId == 0) {
        removeFrom(m_inserted, object.get());
        return;
    }
    // A saved object moves from updated to deleted; its recorded values stay in m_savedValues so
    // rollback can restore them, and the check lists it only once.
    removeFrom(m_updated, object.get());
    if (!contains(m_deleted, object.get()))
        m_deleted << object;
}

void ManagedObjectContext::objectWillChange(ManagedObject* object) {
    // Unsaved objects need no copy of their values, and objects already updated or deleted have
    // theirs from their first change.
    if (object->m_rowId == 0 || contains(m_deleted, object) || contains(m_updated, object))
        return;
    // Only the registered instance is listed, and the copy is taken before setValue writes, so it
    // holds the values as last fetched or saved.
    if (ManagedObjectPtr registered =
            m_registered.value(object->m_entityName).value(object->m_rowId)) {
        m_updated << registered;
        m_savedValues.insert(object, object->m_values);
    }
}

bool ManagedObjectContext::hasChanges() const {
    return !m_inserted.isEmpty() || !m_updated.isEmpty() || !m_deleted.isEmpty();
}

// fetch uses this to choose between the store's sort and limit and its own.
bool ManagedObjectContext::hasPendingChanges(const QString& entityName) const {
    auto ofEntity = [&](const ManagedObjectPtr& o) { return o->m_entityName == entityName; };
    return std::any_of(m_inserted.begin(), m_inserted.end(), ofEntity) ||
           std::any_of(m_updated.begin(), m_updated.end(), ofEntity) ||
           std::any_of(m_deleted.begin(), m_deleted.end(), ofEntity);
}

ManagedObjectPtr ManagedObjectContext::registeredObject(const EntityDescription& entity,
                                                        qint64 rowId,
                                                        const QHash<QString, QVariant>& values) {
    auto& byId = m_registered[entity.name];
    if (ManagedObjectPtr known = byId.value(rowId))
        return known; // the object in memory wins over the stored row
    // A new instance takes the row's values once; later fetches of the same row return it as it
    // is, so unsaved edits survive a refetch.
    ManagedObjectPtr object = makeObject(entity);
    object->m_rowId = rowId;
    object->m_values = values;
    byId.insert(rowId, object);
    return object;
}

StoreResult<QList<ManagedObjectPtr>> ManagedObjectContext::fetch(const FetchRequest& request) {
    StoreResult<QList<ManagedObjectPtr>> result;
    const EntityDescription* entity = m_store.model().entity(request.entityName);
    if (!entity) {
        result.error = Error{QStringLiteral("ObjectStoreError"), 1,
                             QStringLiteral("No entity named %1").arg(request.entityName)};
        return result;
    }
    // With pending changes the store's order and limit are not the context's: sort here.
    const bool pending = hasPendingChanges(entity->name);
    QList<ObjectStore::Row> rows;
    // With pending changes, the limit is dropped to 0. For example, limit 5 with one pending
    // insert fetches every row, adds the insert, sorts, and then trims to 5, because the insert or
    // a changed value may belong in the first five.
    if (auto error = m_store.selectRows(*entity, request.sortDescriptors,
                                        pending ? 0 : request.fetchLimit, rows)) {
        result.error = error;
        return result;
    }
    QList<ManagedObjectPtr>& objects = result.value;
    for (const ObjectStore::Row& row : rows) {
        ManagedObjectPtr object = registeredObject(*entity, row.rowId, row.values);
        // Rows pending deletion are left out of the result, but they stay registered until save.
        if (!contains(m_deleted, object.get()))
            objects << object;
    }
    if (!pending)
        return result;
    for (const ManagedObjectPtr& object : std::as_const(m_inserted))
        if (object->m_entityName == entity->name)
            objects << object;
    // The sort uses the values in memory, so an updated object moves to where its new value
    // belongs. stable_sort keeps the store's order, which ends in id ASC, for ties, so pending
    // inserts follow stored rows with equal keys.
    std::stable_sort(objects.begin(), objects.end(),
                     [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
                         for (const SortDescriptor& s : request.sortDescriptors) {
                             const int c = compareValues(a->value(s.key), b->value(s.key));
                             if (c != 0)
                                 return s.ascending ? c < 0 : c > 0;
                         }
                         return false;
                     });
    if (request.fetchLimit > 0 && objects.size() > request.fetchLimit)
        objects.resize(request.fetchLimit);
    return result;
}

// Returns the stored row count corrected by the pending lists.
StoreResult<qint64> ManagedObjectContext::count(const QString& entityName) {
    StoreResult<qint64> result;
    const EntityDescription* entity = m_store.model().entity(entityName);
    if (!entity) {
        result.error = Error{QStringLiteral("ObjectStoreError"), 1,
                             QStringLiteral("No entity named %1").arg(entityName)};
        return result;
    }
    // The store's count includes rows pending deletion and leaves out pending inserts. With 10
    // rows, 2 inserts and 1 deletion, the result is 10 + 2 - 1 = 11; updates do not change it.
    if (auto error = m_store.countRows(*entity, result.value)) {
        result.error = error;
        return result;
    }
    auto ofEntity = [&](const ManagedObjectPtr& o) { return o->m_entityName == entityName; };
    result.value += std::count_if(m_inserted.begin(), m_inserted.end(), ofEntity);
    result.value -= std::count_if(m_deleted.begin(), m_deleted.end(), ofEntity);
    return result;
}

std::optional<Error> ManagedObjectContext::save() {
    // A context without changes writes nothing and reports success.
    if (!hasChanges())
        return std::nullopt;
    // Each change carries the object's current values and row id; inserts carry 0 and get their
    // ids from the store.
    auto changeOf = [this](const ManagedObjectPtr& o) {
        return ObjectStore::Change{m_store.model().entity(o->m_entityName), o->m_rowId,
                                   o->m_values};
    };
    QList<ObjectStore::Change> deletes, updates, inserts;
    for (const ManagedObjectPtr& o : std::as_const(m_deleted))
        deletes << changeOf(o);
    for (const ManagedObjectPtr& o : std::as_const(m_updated))
        updates << changeOf(o);
    for (const ManagedObjectPtr& o : std::as_const(m_inserted))
        inserts << changeOf(o);

    QList<qint64> ids;
    // On success, commit fills ids in the order of inserts, which is the order of m_inserted.
    if (auto error = m_store.commit(deletes, updates, inserts, ids)) {
        // On failure, every pending change is dropped from memory as well: edits are reverted and
        // inserted objects are detached.
        rollback(); // nothing was written
        return error;
    }

    // Deleted objects leave the registry and lose their context, so later setValue calls on them
    // no longer mark anything pending.
    for (const ManagedObjectPtr& o : std::as_const(m_deleted)) {
        m_registered[o->m_entityName].remove(o->m_rowId);
        o->m_context = nullptr;
    }
    for (qsizetype i = 0; i < m_inserted.size(); ++i) {
        const ManagedObjectPtr& o = m_inserted.at(i);
        // ids.at(i) belongs to the i-th insert; clearing the temporary id switches objectUri to
        // its permanent p<row id> form.
        o->m_rowId = ids.at(i);
        o->m_temporaryId.clear();
        m_registered[o->m_entityName].insert(o->m_rowId, o);
    }
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_savedValues.clear();
    return std::nullopt;
}

void ManagedObjectContext::rollback() {
    // Detached inserted objects no longer report their edits to this context.
    for (const ManagedObjectPtr& o : std::as_const(m_inserted))
        o->m_context = nullptr;
    // A changed object may have been deleted since: both lists hold saved values.
    for (const QList<ManagedObjectPtr>* list : {&m_updated, &m_deleted})
        for (const ManagedObjectPtr& o : *list)
            if (const auto saved = m_savedValues.constFind(o.get()); saved != m_savedValues.cend())
                o->m_values = *saved;
    // Registered objects stay registered; only the pending state is cleared.
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_savedValues.clear();
}
