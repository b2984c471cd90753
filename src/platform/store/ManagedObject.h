#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

class ManagedObjectContext;

// One stored object, identified by object identity. Its values live in memory; a
// change is held by its context as pending until the context is saved. A context
// hands out one instance per stored row, so fetching twice gives the same objects.
class ManagedObject {
public:
    ManagedObject() = default;
    virtual ~ManagedObject() = default;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const QString& entityName() const { return m_entityName; }

    // The attribute's value; an invalid QVariant when it holds none.
    QVariant value(const QString& key) const { return m_values.value(key); }
    // Stores the value in memory and marks the object as changed in its context.
    void setValue(const QString& key, const QVariant& value);

    // A text naming this object in its store. Permanent once the object has been
    // saved; before that a temporary name that the first save replaces.
    QString objectUri() const;
    bool isTemporary() const { return m_rowId == 0; }

    // Pending states in the context, until the next successful save.
    bool isInserted() const;
    bool isUpdated() const;
    bool isDeleted() const;

    ManagedObjectContext* context() const { return m_context; }

private:
    friend class ManagedObjectContext;
    ManagedObjectContext* m_context = nullptr;
    QString m_entityName;
    qint64 m_rowId = 0;
    QString m_temporaryId;
    QHash<QString, QVariant> m_values;
};

using ManagedObjectPtr = std::shared_ptr<ManagedObject>;
