#pragma once

#include "platform/Error.h"
#include "platform/store/ObjectModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

struct sqlite3;
class FileLock;
class ManagedObjectContext;
class ManagedObject;

// The persistent container: one SQLite file (WAL) holding a table per entity of its
// model, and the main-thread context every read and write goes through.
//
// A store file that cannot be opened or read is reported as "Error: " and the
// error's description on standard error. A damaged file (not a database, failed
// checks) is moved aside (never deleted) next to the new, empty store that replaces
// it; so is anything but a regular file in the place of the store, its lock or its
// journal files. A file that is only busy or unreadable for now is left as it is and
// read without writing. When no file can be used at all, the store lives in memory
// for this run.
//
// One process writes a store file: the one holding the lock file beside it. Another
// (a second launch, a second store on the same file), or one that cannot write the
// file, reads what was saved when it opened into memory: its saves go there, last
// until it quits, and never reach the file.
class ObjectStore {
public:
    ObjectStore(ObjectModel model, QString filePath);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // Closes the file; later reads and saves fail as with no store. For a program that
    // ends without running its destructors.
    void close();

    const ObjectModel& model() const { return m_model; }
    const QString& filePath() const { return m_filePath; }
    // Where a damaged file was moved to, empty when none was.
    const QString& movedAsidePath() const { return m_movedAsidePath; }
    // The failure of loading the file given, if loading it failed.
    const std::optional<Error>& loadError() const { return m_loadError; }
    bool isInMemory() const { return m_inMemory; }
    // The file is shown but not written (changes stay in memory): another holder has
    // it, or it is unwritable.
    bool isReadOnly() const { return m_readOnly; }
    // Identifies this store in object URIs; kept in the file.
    const QString& storeIdentifier() const { return m_storeIdentifier; }

    ManagedObjectContext& viewContext() { return *m_context; }

    // Row access for the context.
    struct Row {
        qint64 rowId = 0;
        QHash<QString, QVariant> values;
    };
    struct Change {
        const EntityDescription* entity = nullptr;
        qint64 rowId = 0; // 0 for an insert
        QHash<QString, QVariant> values;
    };
    std::optional<Error> selectRows(const EntityDescription& entity,
                                    const QList<SortDescriptor>& sort, qint64 limit,
                                    QList<Row>& rows);
    std::optional<Error> countRows(const EntityDescription& entity, qint64& count);
    // Deletes, updates and inserts in one transaction; `insertedIds` gets the new row
    // ids in the order of `inserts`. Nothing is written when any step fails.
    std::optional<Error> commit(const QList<Change>& deletes, const QList<Change>& updates,
                                const QList<Change>& inserts, QList<qint64>& insertedIds);

private:
    std::optional<Error> open(const QString& path);
    std::optional<Error> openReadOnly(const QString& path);
    std::optional<Error> copyIntoMemory(const QString& path);
    void moveAsideIfOdd(const QString& path);
    std::optional<Error> quickCheck(const QString& path);
    void openInMemory();
    bool isDamage(const Error& error) const;
    std::optional<Error> prepareSchema();
    bool moveAside(const QString& path);
    Error lastError(const QString& what) const;

    ObjectModel m_model;
    QString m_filePath;
    QString m_movedAsidePath;
    std::optional<Error> m_loadError;
    bool m_inMemory = false;
    bool m_readOnly = false;
    std::unique_ptr<FileLock> m_lock;
    QString m_storeIdentifier;
    sqlite3* m_db = nullptr;
    std::unique_ptr<ManagedObjectContext> m_context;
};
