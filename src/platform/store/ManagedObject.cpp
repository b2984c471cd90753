/*
 * Reads and writes an object's values, and works out its name and pending state from its context's
 * lists. setValue reports to the context before each write, so the context can keep the values as
 * they were.
 */
#include "platform/store/ManagedObject.h"

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ObjectStore.h"

#include <algorithm>

void ManagedObject::setValue(const QString& key, const QVariant& value) {
    // objectWillChange must run before the write: it copies m_values for rollback, so the copy
    // still holds the old value.
    if (m_context)
        m_context->objectWillChange(this);
    // An invalid or null value removes the key, so value() then returns an invalid QVariant, and
    // the store writes NULL for it.
    if (value.isValid() && !value.isNull())
        m_values.insert(key, value);
    else
        m_values.remove(key);
}

QString ManagedObject::objectUri() const {
    const QString store = m_context ? m_context->store().storeIdentifier() : QString();
    const QString local = m_rowId ? QStringLiteral("p%1").arg(m_rowId) : u't' + m_temporaryId;
    return QStringLiteral("x-brindlequay-store://%1/%2/%3").arg(store, m_entityName, local);
}

bool ManagedObject::isInserted() const {
    // Each check scans the context's list by pointer identity; without a context, all three report
    // false.
    return m_context && std::any_of(m_context->m_inserted.begin(), m_context->m_inserted.end(),
                                    [this](const ManagedObjectPtr& o) { return o.get() == this; });
}

bool ManagedObject::isUpdated() const {
    return m_context && std::any_of(m_context->m_updated.begin(), m_context->m_updated.end(),
                                    [this](const ManagedObjectPtr& o) { return o.get() == this; });
}

bool ManagedObject::isDeleted() const {
    return m_context && std::any_of(m_context->m_deleted.begin(), m_context->m_deleted.end(),
                                    [this](const ManagedObjectPtr& o) { return o.get() == this; });
}
