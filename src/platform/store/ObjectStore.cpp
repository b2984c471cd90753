/*
 * Opens a SQLite file as the object store, writable only by the process holding the lock file
 * beside it. Another process, or a folder that cannot be written, gets a read-only copy held in
 * memory; a damaged file is moved aside and replaced. The constructor picks among these paths and
 * records the first problem in m_loadError, falling back to an empty database in memory when
 * nothing else opens. open, openReadOnly and copyIntoMemory all end in prepareSchema, which
 * creates the tables and reads the store identifier. The context then calls selectRows, countRows
 * and commit.
 */
#include "platform/store/ObjectStore.h"

#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/store/DamagedFile.h"
#include "platform/store/FileLock.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kErrorDomain = QStringLiteral("ObjectStoreError");
// Ends the message for each case where changes cannot reach the file.
const QString kKeptUntilQuit = QStringLiteral(
    "favorites and history are shown, and changes are kept only until Brindlequay quits");

// Whether this process may create files in `folder` (as it is now, capabilities too).
bool canWriteIn(const QString& folder) {
    // AT_EACCESS checks with the effective ids, the ones that creating a file would use.
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
}

// Doubles any double quote and wraps the name in quotes, so a"b becomes "a""b" and a model name
// cannot end the identifier early.
QByteArray quoted(const QString& identifier) {
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return '"' + escaped.toUtf8() + '"';
}

QByteArray columnList(const EntityDescription& entity) {
    // The id comes first, so selectRows reads it at index 0 and attribute i at index i + 1.
    QByteArray out = "id";
    for (const AttributeDescription& a : entity.attributes)
        out += ", " + quoted(a.name);
    return out;
}

// Dates are stored as INTEGER milliseconds; BLOB is returned only for a value outside the enum.
QByteArray sqlType(AttributeType type) {
    switch (type) {
    case AttributeType::Integer32:
    case AttributeType::Date:
        return "INTEGER";
    case AttributeType::Text:
        return "TEXT";
    }
    return "BLOB";
}

void bind(Sqlite::Statement& stmt, int index, AttributeType type, const QVariant& value) {
    // Invalid and null values are written as NULL, the same values ManagedObject::setValue drops
    // from its values.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt.get(), index);
        return;
    }
    switch (type) {
    case AttributeType::Integer32:
        sqlite3_bind_int64(stmt.get(), index, value.toLongLong());
        return;
    case AttributeType::Date:
        sqlite3_bind_int64(stmt.get(), index, value.toDateTime().toMSecsSinceEpoch());
        return;
    case AttributeType::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this case
        // returns.
        sqlite3_bind_text(stmt.get(), index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

QVariant column(const Sqlite::Statement& stmt, int index, AttributeType type) {
    if (sqlite3_column_type(stmt.get(), index) == SQLITE_NULL)
        return {};
    switch (type) {
    case AttributeType::Integer32:
        // Integer32 values are narrowed to int when read, even though they are written as 64-bit.
        return int(sqlite3_column_int64(stmt.get(), index));
    case AttributeType::Date:
        // Dates come back in UTC from the stored milliseconds, so 0 reads as the epoch.
        return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(stmt.get(), index), Qt::UTC);
    case AttributeType::Text: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), index));
        // The byte count is taken after sqlite3_column_text, so it counts the UTF-8 text just
        // returned.
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt.get(), index));
    }
    }
    return {};
}

} // namespace

ObjectStore::ObjectStore(ObjectModel model, QString filePath)
    : m_model(std::move(model)), m_filePath(std::move(filePath)),
      m_context(std::make_unique<ManagedObjectContext>(*this)) {
    // The folder is created first, so the lock file and the store can be made in it.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // A folder or link in the lock's place could never be locked: the store would stay
    // unwritable at every start.
    moveAsideIfOdd(m_filePath + QStringLiteral(".lock"));
    // Only a lock holder moves odd journal files aside, because another process may be using them.
    m_lock = std::make_unique<FileLock>(m_filePath + QStringLiteral(".lock"));
    // The journal files are the lock holder's; one that is not a file breaks every read
    // or write of the store.
    if (m_lock->isHeld())
        for (const char* suffix : {"-wal", "-shm"})
            moveAsideIfOdd(m_filePath + QLatin1String(suffix));
    // A FIFO or device in the store's place would block the open: it is never opened.
    const std::optional<Error> notAFile =
        RegularFile::isSomethingElse(m_filePath)
            ? std::optional<Error>(
                  Error{kErrorDomain, SQLITE_CANTOPEN,
                        QStringLiteral("The store at %1 is not a regular file").arg(m_filePath)})
            : std::nullopt;
    // A folder that cannot be written (read-only home, a locked-down account) keeps a
    // healthy store readable: shown as for a second copy, changes kept only in memory.
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // An existing file in a folder that cannot be written is read into memory. If that read fails,
    // its error replaces the folder message, and the program runs on an empty store in memory.
    if (!notAFile && QFileInfo::exists(m_filePath) && !canWriteIn(folder)) {
        m_loadError = Error{
            kErrorDomain, SQLITE_READONLY,
            QStringLiteral("The folder %1 cannot be written: %2").arg(folder, kKeptUntilQuit)};
        if (auto error = openReadOnly(m_filePath)) {
            m_loadError = error;
            close();
            openInMemory();
        }
        printErrorLine(QStringLiteral("Error: ") + m_loadError->localizedDescription());
        return;
    }
    // The lock holder opens the file read-write; success returns with no load error.
    if (m_lock->isHeld()) {
        m_loadError = notAFile ? notAFile : open(m_filePath);
        if (!m_loadError)
            return;
        printErrorLine(QStringLiteral("Error: ") + m_loadError->localizedDescription());
        close();
    } else if (!m_lock->isTakenElsewhere()) {
        // Only a lock another process holds means another Brindlequay.
        m_loadError = Error{
            kErrorDomain, SQLITE_CANTOPEN,
            QStringLiteral("The lock %1 cannot be taken: %2").arg(m_lock->path(), kKeptUntilQuit)};
        printErrorLine(QStringLiteral("Error: ") + m_loadError->localizedDescription());
    }
    // Another process writes this file, or it cannot be used for now (busy, no access):
    // show what it holds and change nothing.
    if (!m_lock->isHeld() || !isDamage(*m_loadError)) {
        // When the lock is held elsewhere and nothing has failed yet, m_loadError is empty and the
        // short-circuit above keeps it from being read. A failed read then becomes the load error,
        // while an earlier error is kept and the new one is only printed.
        if (auto error = notAFile ? notAFile : openReadOnly(m_filePath)) {
            if (!m_loadError)
                m_loadError = error;
            printErrorLine(QStringLiteral("Error: ") + error->localizedDescription());
            close();
            openInMemory();
        }
        return;
    }

    // The user's damaged file is kept: moved aside, and a new store takes its place.
    std::optional<Error> retry =
        Error{kErrorDomain, SQLITE_CANTOPEN,
              QStringLiteral("The damaged store could not be moved aside.")};
    // A missing file needs no move; otherwise the new store is created only after the old one and
    // its journals have moved, and a failed move leaves retry holding the error above.
    if (!QFileInfo::exists(m_filePath) || moveAside(m_filePath))
        retry = open(m_filePath);
    if (!retry)
        return;
    // If no new store can be made either, the program runs on an empty store in memory, while
    // m_loadError still describes the damage.
    printErrorLine(QStringLiteral("Error: ") + retry->localizedDescription());
    close();
    openInMemory();
}

void ObjectStore::moveAsideIfOdd(const QString& path) {
    struct stat st;
    // lstat does not follow links, so a link counts as odd even when it points at a regular file;
    // a path lstat cannot read, a missing one included, is left alone.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return;
    const QString aside = DamagedFile::moveAside(path);
    printErrorLine(
        aside.isEmpty()
            ? QStringLiteral("Error: %1 is not a regular file and cannot be moved aside").arg(path)
            : QStringLiteral("Error: %1 is not a regular file: moved aside to %2")
                  .arg(path, aside));
}

void ObjectStore::openInMemory() {
    // The memory database is opened read-write, so m_readOnly is cleared; a failure here is only
    // printed.
    m_inMemory = true;
    m_readOnly = false;
    if (auto memoryError = open(QStringLiteral(":memory:")))
        printErrorLine(QStringLiteral("Error: ") + memoryError->localizedDescription());
}

bool ObjectStore::isDamage(const Error& error) const {
    // Extended codes are on, so the low byte is the primary code: SQLITE_CORRUPT_VTAB, 267, masks
    // to SQLITE_CORRUPT, 11.
    const int primary = error.code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return true;
    // Something else in the file's place (a folder) cannot be a store either.
    const QFileInfo info(m_filePath);
    return primary == SQLITE_CANTOPEN && info.exists() && !info.isFile();
}

ObjectStore::~ObjectStore() {
    // The context, which holds a reference to this store, is destroyed before the connection is
    // closed.
    m_context.reset();
    close();
}

Error ObjectStore::lastError(const QString& what) const {
    // Without a connection there is no SQLite message, so a CANTOPEN error names the step instead.
    if (!m_db)
        return {kErrorDomain, SQLITE_CANTOPEN, what + QStringLiteral(": no store is open")};
    return {kErrorDomain, sqlite3_extended_errcode(m_db),
            what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db))};
}

std::optional<Error> ObjectStore::open(const QString& path) {
    const QByteArray name = path.toUtf8();
    // SQLite can set m_db even when the open fails, which is why the constructor calls close()
    // after an error.
    const int rc = sqlite3_open_v2(name.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return lastError(QStringLiteral("Cannot open the store at %1").arg(path));
    sqlite3_extended_result_codes(m_db, 1);
    // A store another connection is writing to is waited for, never taken for damaged.
    Sqlite::waitWhenBusy(m_db);
    // A file SQLite can only read is refused here with SQLITE_READONLY; isDamage does not count
    // that as damage, so the constructor reads the file into memory.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return Error{
            kErrorDomain, SQLITE_READONLY,
            QStringLiteral("The store at %1 cannot be written: %2").arg(path, kKeptUntilQuit)};
    // WAL lets readers in other processes keep reading while this one writes; synchronous=FULL
    // syncs the log at each commit.
    if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return lastError(QStringLiteral("Cannot read the store at %1").arg(path));
    // The check runs before the schema is touched, so a damaged file is reported as SQLITE_CORRUPT
    // and moved aside rather than altered.
    if (auto error = quickCheck(path))
        return error;
    return prepareSchema();
}

std::optional<Error> ObjectStore::openReadOnly(const QString& path) {
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return lastError(QStringLiteral("Cannot open the store at %1").arg(path));
    sqlite3_extended_result_codes(m_db, 1);
    Sqlite::waitWhenBusy(m_db);
    m_readOnly = true;
    auto error = quickCheck(path);
    // A failure for want of the WAL shared-memory file shows up as CANTOPEN or READONLY; only
    // then, and only in a folder that cannot be written, is the file reopened as immutable.
    const int primary = error ? error->code & 0xff : SQLITE_OK;
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) &&
        !canWriteIn(QFileInfo(path).absolutePath())) {
        // A journal in WAL mode needs its shared-memory file, which a folder that cannot
        // be written cannot hold: nothing can change the file there, so read it as is.
        close();
        // immutable=1 tells SQLite the file cannot change, so it reads without locks or shared
        // memory; the URI form needs SQLITE_OPEN_URI.
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        if (sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) != SQLITE_OK)
            return lastError(QStringLiteral("Cannot open the store at %1").arg(path));
        sqlite3_extended_result_codes(m_db, 1);
        error = quickCheck(path);
    }
    if (error)
        return error;
    {
        // A file without StoreMetadata or its identifier row fails here, before anything is
        // copied.
        Sqlite::Statement read(m_db, "SELECT value FROM StoreMetadata WHERE key = 'identifier'");
        if (!read.ok() || read.step() != SQLITE_ROW)
            return lastError(QStringLiteral("Cannot read the store at %1").arg(path));
    }
    // The read-only connection gives way to a copy in memory, so later saves succeed without
    // touching the file.
    return copyIntoMemory(path);
}

// Changes to a store that is not written are kept until the program quits, in a copy
// of the file in memory: they show and behave as saved, and the file stays as it was.
std::optional<Error> ObjectStore::copyIntoMemory(const QString& path) {
    sqlite3* memory = nullptr;
    if (sqlite3_open(":memory:", &memory) != SQLITE_OK) {
        sqlite3_close(memory);
        return Error{kErrorDomain, SQLITE_NOMEM,
                     QStringLiteral("Cannot read the store at %1 into memory").arg(path)};
    }
    // Copying every page in one step (-1) brings over the file's schema and rows; SQLITE_DONE
    // means the copy is complete.
    sqlite3_backup* backup = sqlite3_backup_init(memory, "main", m_db, "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        sqlite3_close(memory);
        return lastError(QStringLiteral("Cannot read the store at %1").arg(path));
    }
    // The file connection is closed only once the copy is complete; prepareSchema then adds any
    // missing tables and columns to the copy alone.
    close();
    m_db = memory;
    sqlite3_extended_result_codes(m_db, 1);
    return prepareSchema();
}

std::optional<Error> ObjectStore::quickCheck(const QString& path) {
    const std::optional<QString> verdict = Sqlite::quickCheck(m_db);
    // No verdict means the check could not run; any verdict other than "ok" is reported as
    // SQLITE_CORRUPT, so isDamage counts it as damage.
    if (!verdict)
        return lastError(QStringLiteral("Cannot read the store at %1").arg(path));
    if (*verdict != u"ok")
        return Error{kErrorDomain, SQLITE_CORRUPT,
                     QStringLiteral("The store at %1 is damaged: %2").arg(path, *verdict)};
    return std::nullopt;
}

std::optional<Error> ObjectStore::prepareSchema() {
    auto exec = [this](const QByteArray& sql) -> std::optional<Error> {
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return lastError(QStringLiteral("Cannot prepare the store"));
        return std::nullopt;
    };
    // BEGIN IMMEDIATE takes the write lock up front for the table creation, the added columns and
    // the identifier; every early return skips the commit below.
    Sqlite::Transaction transaction(m_db, "BEGIN IMMEDIATE");
    if (!transaction.began())
        return lastError(QStringLiteral("Cannot prepare the store"));
    if (auto e =
            exec("CREATE TABLE IF NOT EXISTS StoreMetadata (key TEXT PRIMARY KEY, value TEXT)"))
        return e;
    for (const EntityDescription& entity : m_model.entities) {
        // AUTOINCREMENT keeps SQLite from reusing the row ids of deleted rows.
        QByteArray create = "CREATE TABLE IF NOT EXISTS " + quoted(entity.name) +
                            " (id INTEGER PRIMARY KEY AUTOINCREMENT";
        for (const AttributeDescription& a : entity.attributes)
            create += ", " + quoted(a.name) + ' ' + sqlType(a.type);
        if (auto e = exec(create + ')'))
            return e;
        // A store from an older model gains the attributes it lacks.
        QStringList present;
        {
            // Column 1 of table_info is the column name, so present lists id and every existing
            // attribute.
            Sqlite::Statement info(m_db, "PRAGMA table_info(" + quoted(entity.name) + ')');
            while (info.ok() && info.step() == SQLITE_ROW)
                present << column(info, 1, AttributeType::Text).toString();
        }
        // A model that adds attribute B to a table created with A alone gets one ADD COLUMN "B",
        // and existing rows read B as NULL.
        for (const AttributeDescription& a : entity.attributes)
            if (!present.contains(a.name))
                if (auto e = exec("ALTER TABLE " + quoted(entity.name) + " ADD COLUMN " +
                                  quoted(a.name) + ' ' + sqlType(a.type)))
                    return e;
    }
    {
        const QByteArray fresh =
            QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
        // OR IGNORE keeps the identifier a store already has, so the fresh UUID is used only for a
        // new store; the UUID text holds only hex digits and hyphens, which need no quoting.
        if (auto e =
                exec("INSERT OR IGNORE INTO StoreMetadata (key, value) VALUES ('identifier', '" +
                     fresh + "')"))
            return e;
        Sqlite::Statement read(m_db, "SELECT value FROM StoreMetadata WHERE key = 'identifier'");
        if (!read.ok() || read.step() != SQLITE_ROW)
            return lastError(QStringLiteral("Cannot prepare the store"));
        // objectUri uses this identifier as its store part.
        m_storeIdentifier = column(read, 0, AttributeType::Text).toString();
    }
    if (!transaction.commit())
        return lastError(QStringLiteral("Cannot prepare the store"));
    return std::nullopt;
}

void ObjectStore::close() {
    // sqlite3_close_v2 defers the close while statements or backups are still open; m_db is
    // cleared so later calls see no connection.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool ObjectStore::moveAside(const QString& path) {
    // Moves the journals along with the store and keeps the new path in m_movedAsidePath.
    m_movedAsidePath = DamagedFile::moveAside(path, true);
    return !m_movedAsidePath.isEmpty();
}

std::optional<Error> ObjectStore::selectRows(const EntityDescription& entity,
                                             const QList<SortDescriptor>& sort, qint64 limit,
                                             QList<Row>& rows) {
    // Sort keys are checked against the model before they reach the SQL, so an unknown key fails
    // without a query.
    QByteArray sql = "SELECT " + columnList(entity) + " FROM " + quoted(entity.name) + " ORDER BY ";
    for (const SortDescriptor& s : sort) {
        if (!entity.attribute(s.key))
            return Error{kErrorDomain, SQLITE_ERROR,
                         QStringLiteral("%1 has no attribute %2").arg(entity.name, s.key)};
        sql += quoted(s.key) + (s.ascending ? " ASC, " : " DESC, ");
    }
    // Every order ends in id ASC, so ties come out in insert order and the loop's trailing comma
    // has something to follow; with no descriptors, rows come by id alone.
    sql += "id ASC";
    // A limit of 0 or less fetches every row.
    if (limit > 0)
        sql += " LIMIT " + QByteArray::number(limit);
    Sqlite::Statement stmt(m_db, sql);
    if (!stmt.ok())
        return lastError(QStringLiteral("Cannot fetch %1").arg(entity.name));
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        Row row;
        row.rowId = sqlite3_column_int64(stmt.get(), 0);
        for (int i = 0; i < entity.attributes.size(); ++i) {
            const QVariant v = column(stmt, i + 1, entity.attributes.at(i).type);
            // NULL columns are left out, so a missing attribute reads as an invalid QVariant, the
            // same as setValue leaves it.
            if (v.isValid())
                row.values.insert(entity.attributes.at(i).name, v);
        }
        rows << row;
    }
    // Any step result other than SQLITE_DONE is returned as an error.
    if (rc != SQLITE_DONE)
        return lastError(QStringLiteral("Cannot fetch %1").arg(entity.name));
    return std::nullopt;
}

std::optional<Error> ObjectStore::countRows(const EntityDescription& entity, qint64& count) {
    // Counts stored rows only; the context adds pending inserts and subtracts pending deletions.
    Sqlite::Statement stmt(m_db, "SELECT COUNT(*) FROM " + quoted(entity.name));
    if (!stmt.ok() || stmt.step() != SQLITE_ROW)
        return lastError(QStringLiteral("Cannot count %1").arg(entity.name));
    count = sqlite3_column_int64(stmt.get(), 0);
    return std::nullopt;
}

std::optional<Error> ObjectStore::commit(const QList<Change>& deletes, const QList<Change>& updates,
                                         const QList<Change>& inserts, QList<qint64>& insertedIds) {
    insertedIds.clear();
    // Without a connection, the result is a CANTOPEN error and nothing is attempted.
    if (!m_db)
        return lastError(QStringLiteral("Cannot save"));
    // Deletes, then updates, then inserts share one immediate transaction; any failing step
    // returns before the commit call.
    Sqlite::Transaction transaction(m_db, "BEGIN IMMEDIATE");
    if (!transaction.began())
        return lastError(QStringLiteral("Cannot save"));

    for (const Change& c : deletes) {
        Sqlite::Statement stmt(m_db, "DELETE FROM " + quoted(c.entity->name) + " WHERE id = ?");
        if (!stmt.ok())
            return lastError(QStringLiteral("Cannot save"));
        sqlite3_bind_int64(stmt.get(), 1, c.rowId);
        if (stmt.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Cannot save"));
    }
    for (const Change& c : updates) {
        const auto& attributes = c.entity->attributes;
        // An entity with no attributes has nothing to set, so its change is skipped.
        if (attributes.isEmpty())
            continue;
        // Every attribute is written, and a key missing from values is written as NULL. Attributes
        // A and B give UPDATE "E" SET "A" = ?, "B" = ? WHERE id = ?, with the row id bound third.
        QByteArray sql = "UPDATE " + quoted(c.entity->name) + " SET ";
        for (int i = 0; i < attributes.size(); ++i)
            sql += (i ? ", " : "") + quoted(attributes.at(i).name) + " = ?";
        Sqlite::Statement stmt(m_db, sql + " WHERE id = ?");
        if (!stmt.ok())
            return lastError(QStringLiteral("Cannot save"));
        for (int i = 0; i < attributes.size(); ++i)
            bind(stmt, i + 1, attributes.at(i).type, c.values.value(attributes.at(i).name));
        sqlite3_bind_int64(stmt.get(), int(attributes.size()) + 1, c.rowId);
        if (stmt.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Cannot save"));
    }
    for (const Change& c : inserts) {
        const auto& attributes = c.entity->attributes;
        QByteArray sql = "INSERT INTO " + quoted(c.entity->name);
        // An entity without attributes still gets a row through DEFAULT VALUES, and with it an id.
        if (attributes.isEmpty()) {
            sql += " DEFAULT VALUES";
        } else {
            QByteArray names, marks;
            for (int i = 0; i < attributes.size(); ++i) {
                names += (i ? ", " : "") + quoted(attributes.at(i).name);
                marks += i ? ", ?" : "?";
            }
            sql += " (" + names + ") VALUES (" + marks + ')';
        }
        Sqlite::Statement stmt(m_db, sql);
        if (!stmt.ok())
            return lastError(QStringLiteral("Cannot save"));
        for (int i = 0; i < attributes.size(); ++i)
            bind(stmt, i + 1, attributes.at(i).type, c.values.value(attributes.at(i).name));
        if (stmt.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Cannot save"));
        // The id is read right after each insert, so insertedIds follows the order of inserts,
        // which save matches to m_inserted.
        insertedIds << sqlite3_last_insert_rowid(m_db);
    }
    if (!transaction.commit()) {
        // The ids are cleared because the commit did not go through.
        insertedIds.clear();
        return lastError(QStringLiteral("Cannot save"));
    }
    return std::nullopt;
}
