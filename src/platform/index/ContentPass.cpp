/*
 * Fills the full-text content tables for files in the index store, one bounded slice at a time on
 * the event loop. indexSlice walks ids from m_cursor, reads each small text file and folds it. It
 * inserts path, size and mtime into docs and the folded body into content under the same rowid, in
 * one transaction per slice. Files are marked ContentDone only after their slice commits. A failed
 * slice rolls back and records m_retryFrom, which finishPass turns into a timed retry. Name
 * indexing comes first, and file changes lower m_cursor so the pass reaches them again.
 */
#include "platform/index/ContentPass.h"

#include "platform/ContentType.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/index/Fold.h"
#include "platform/index/IndexDatabase.h"
#include "platform/index/IndexStore.h"
#include "platform/store/Sqlite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {
// Files over 1 MiB get no content entry.
constexpr qint64 kMaxContentBytes = 1 << 20;
// A slice takes no new file after about 15 ms, keeping the event loop responsive.
constexpr int kSliceMs = 15;
// A text that could not be stored (busy, disk full) is tried again after this.
constexpr int kRetryMs = 2000;

// A slice's two inserts, prepared once for the slice.
class TextInserts {
public:
    explicit TextInserts(sqlite3* db)
        : m_db(db), m_doc(db, "INSERT INTO docs(path, size, mtime) VALUES(?, ?, ?)"),
          m_body(db, "INSERT INTO content(rowid, body) VALUES(?, ?)") {}

    bool ok() const { return m_doc.ok() && m_body.ok(); }

    bool insert(const QByteArray& path, uint64_t size, qint64 mtime, const QByteArray& folded) {
        sqlite3_bind_blob(m_doc.get(), 1, path.constData(), int(path.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_doc.get(), 2, sqlite3_int64(size));
        sqlite3_bind_int64(m_doc.get(), 3, mtime);
        // The body row reuses the docs row's id, so a document and its text share one id. If the
        // doc insert fails, no body is written.
        bool stored = m_doc.step() == SQLITE_DONE;
        if (stored) {
            sqlite3_bind_int64(m_body.get(), 1, sqlite3_last_insert_rowid(m_db));
            sqlite3_bind_text(m_body.get(), 2, folded.constData(), int(folded.size()),
                              SQLITE_STATIC);
            stored = m_body.step() == SQLITE_DONE;
        }
        // Both statements are reset whatever the outcome, so the next file can bind them again.
        m_doc.reset();
        m_body.reset();
        return stored;
    }

private:
    sqlite3* m_db;
    Sqlite::Statement m_doc;
    Sqlite::Statement m_body;
};

// Drops stored texts by path, its statements prepared once for a slice or a batch.
class TextDeletes {
public:
    explicit TextDeletes(sqlite3* db)
        : m_db(db), m_find(db, "SELECT id FROM docs WHERE path = ?1"),
          m_body(db, "DELETE FROM content WHERE rowid = ?1"),
          m_doc(db, "DELETE FROM docs WHERE id = ?1") {}

    bool ok() const { return m_find.ok() && m_body.ok() && m_doc.ok(); }

    // The text of `path`, and of everything under it when `subtree`.
    void remove(const QByteArray& path, bool subtree) {
        // The subtree query is prepared on first need and kept for later calls on this object.
        if (subtree && !m_findUnder)
            m_findUnder.emplace(m_db, "SELECT id FROM docs WHERE path = ?1 OR "
                                      "(path >= ?2 AND path < ?3)");
        Sqlite::Statement& find = subtree ? *m_findUnder : m_find;
        if (!find.ok())
            return;
        // Any path under `path` sorts in [path + '/', path + '0'), since '0' is the byte right
        // after '/'. For example, "/a/x" falls in ["/a/", "/a0") but "/ab" does not; "/a" itself
        // matches by equality.
        const QByteArray low = subtree ? path + '/' : QByteArray();
        const QByteArray high = subtree ? path + '0' : QByteArray();
        sqlite3_bind_blob(find.get(), 1, path.constData(), int(path.size()), SQLITE_STATIC);
        if (subtree) {
            sqlite3_bind_blob(find.get(), 2, low.constData(), int(low.size()), SQLITE_STATIC);
            sqlite3_bind_blob(find.get(), 3, high.constData(), int(high.size()), SQLITE_STATIC);
        }
        m_ids.clear();
        // Ids are collected and the select reset before anything is deleted.
        while (find.step() == SQLITE_ROW)
            m_ids.push_back(sqlite3_column_int64(find.get(), 0));
        find.reset();
        for (sqlite3_int64 id : m_ids) {
            for (Sqlite::Statement* statement : {&m_body, &m_doc}) {
                sqlite3_bind_int64(statement->get(), 1, id);
                // Step results are not checked.
                statement->step();
                statement->reset();
            }
        }
    }

private:
    sqlite3* m_db;
    Sqlite::Statement m_find;
    std::optional<Sqlite::Statement> m_findUnder;
    Sqlite::Statement m_body;
    Sqlite::Statement m_doc;
    std::vector<sqlite3_int64> m_ids;
};
} // namespace

ContentPass::ContentPass(IndexStore& store, IndexDatabase& database,
                         std::function<bool()> namesWaiting, QObject* parent)
    : QObject(parent), m_store(store), m_database(database),
      m_namesWaiting(std::move(namesWaiting)) {
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &ContentPass::retry);
}

bool ContentPass::indexing() const {
    // A pending retry counts as indexing even between passes.
    return m_indexing || m_retryFrom != IndexStore::kNone;
}

void ContentPass::start() {
    if (m_indexing)
        return;
    m_indexing = true;
    emit statusChanged();
    QTimer::singleShot(0, this, &ContentPass::indexSlice);
}

void ContentPass::retry() {
    // Resumes from the earlier of the cursor and the failed slice's start, and clears the pending
    // retry.
    m_cursor = std::min(m_cursor, std::exchange(m_retryFrom, IndexStore::kNone));
    start();
}

void ContentPass::fileChanged(uint32_t id) {
    // Only rewinds: a changed file behind the cursor is visited again, and one ahead is reached
    // anyway.
    m_cursor = std::min(m_cursor, id);
}

void ContentPass::renumbered() {
    // Ids were renumbered, so the cursor and any pending retry both restart from zero.
    m_cursor = 0;
    if (m_retryFrom != IndexStore::kNone)
        m_retryFrom = 0;
}

void ContentPass::deleteContent(const std::vector<QByteArray>& paths, bool subtree) {
    sqlite3* db = m_database.db();
    if (!db || paths.empty())
        return;
    TextDeletes deletes(db);
    if (!deletes.ok())
        return;
    // Inside a slice's transaction the deletions join it.
    std::optional<Sqlite::Transaction> transaction;
    // Autocommit being on means no transaction is open, so these deletes get their own.
    if (sqlite3_get_autocommit(db))
        transaction.emplace(db);
    for (const QByteArray& path : paths)
        deletes.remove(path, subtree);
    if (transaction)
        transaction->commit();
}

bool ContentPass::isText(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 is not a suffix, so ".bashrc" has none. Such names skip the per-suffix
    // cache and are typed by name each time.
    const QString suffix = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    auto known = m_textBySuffix.constFind(suffix);
    if (!suffix.isEmpty() && known != m_textBySuffix.cend())
        return known.value();
    auto type = ContentType::forFileName(name);
    if (!type && !suffix.isEmpty())
        type = ContentType::fromFilenameExtension(suffix);
    const bool text = type && type->conforms(ContentType::text());
    if (!suffix.isEmpty())
        m_textBySuffix.insert(suffix, text);
    return text;
}

std::optional<QByteArray> ContentPass::readText(uint32_t id, const QByteArray& path,
                                                bool looksLikeText) const {
    // The store's size is checked first, so empty files and files over 1 MiB are never opened.
    if (!looksLikeText || m_store.size(id) == 0 || m_store.size(id) > uint64_t(kMaxContentBytes))
        return std::nullopt;
    // Reads one byte past the limit so a file that grew since the store saw it fails the size
    // test. A NUL byte marks the file as binary.
    const QByteArray bytes = RegularFile::readStart(QFile::decodeName(path), kMaxContentBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kMaxContentBytes || bytes.contains('\0'))
        return std::nullopt;
    // Invalid UTF-8 is read as Latin-1, so any byte sequence yields some text.
    return foldText(QUtf8StringView(bytes).isValidUtf8() ? QString::fromUtf8(bytes)
                                                         : QString::fromLatin1(bytes));
}

void ContentPass::indexSlice() {
    sqlite3* db = m_database.db();
    if (m_namesWaiting() || !db) {
        // Names first; content resumes once the names are complete again.
        m_indexing = false;
        emit statusChanged();
        return;
    }
    // Kept so a failed slice can be retried from its first file.
    const uint32_t sliceStart = m_cursor;
    // One transaction per slice (a savepoint per file would make the text index flush a
    // segment per file): a failure undoes the slice, whose files are tried again later.
    Sqlite::Transaction transaction(db);
    Slice slice;
    const bool ok = transaction.began() && readSlice(db, slice);
    // Commits only when the slice read cleanly and had no failed insert.
    if (ok && slice.failed == IndexStore::kNone && transaction.commit()) {
        // A file counts as done only once its text is committed.
        std::unique_lock lock(m_store.lock);
        for (uint32_t id : slice.done)
            m_store.setFlags(id, m_store.flags(id) | IndexStore::ContentDone);
        m_progressed = m_progressed || !slice.done.empty();
    } else {
        transaction.rollback();
        // Keeps the earliest failure. If slices starting at 40 and at 90 both fail, m_retryFrom
        // stays 40.
        m_retryFrom = std::min(m_retryFrom, sliceStart);
        // Go on after a file that failed; when the database itself failed, wait.
        m_cursor = slice.failed == IndexStore::kNone ? m_store.count() : slice.failed + 1;
    }
    // m_progressed stays set until finishPass, so every later slice of the pass emits
    // progressUnsaved too.
    if (m_progressed)
        emit progressUnsaved();
    if (m_cursor < m_store.count()) {
        QTimer::singleShot(0, this, &ContentPass::indexSlice);
        return;
    }
    finishPass();
}

bool ContentPass::readSlice(sqlite3* db, Slice& slice) {
    TextInserts inserts(db);
    TextDeletes deletes(db);
    if (!inserts.ok() || !deletes.ok())
        return false;
    QElapsedTimer clock;
    clock.start();
    const uint32_t count = m_store.count();
    // Time is checked only between files, so one slow read can stretch a slice past 15 ms.
    while (m_cursor < count && clock.elapsed() < kSliceMs) {
        const uint32_t id = m_cursor++;
        if (m_store.flags(id) &
            (IndexStore::Dir | IndexStore::Deleted | IndexStore::ContentDone | IndexStore::Symlink))
            continue;
        const auto raw = m_store.rawName(id);
        const bool looksLikeText =
            isText(QFile::decodeName(QByteArray(raw.data(), qsizetype(raw.size()))));
        const QByteArray path = m_store.path(id);
        // Old text is dropped before reading, so a file that is no longer text ends up with none
        // stored.
        deletes.remove(path, false);
        if (const std::optional<QByteArray> folded = readText(id, path, looksLikeText)) {
            // While m_failInserts is positive, that many inserts fail without touching the
            // database.
            const bool stored = m_failInserts > 0 ? (--m_failInserts, false)
                                                  : inserts.insert(path, m_store.size(id),
                                                                   m_store.mtime(id), *folded);
            if (!stored) {
                slice.failed = id;
                break;
            }
        }
        // Files not read as text are done too: they are marked ContentDone with no text stored.
        slice.done.push_back(id);
    }
    // Returns true even after a failed insert; the caller detects that case from slice.failed.
    return true;
}

void ContentPass::finishPass() {
    m_indexing = false;
    // Reports whether this pass committed anything, and resets the flag for the next pass.
    emit passFinished(std::exchange(m_progressed, false));
    if (m_retryFrom != IndexStore::kNone) {
        // With a retry pending, allIndexed is withheld and the timer restarts the pass after 2 s.
        if (!m_retryTimer->isActive())
            m_retryTimer->start();
        emit statusChanged();
        return;
    }
    emit statusChanged();
    emit allIndexed();
}

bool ContentPass::rebuildAfterDamage(quint64 inode) {
    struct stat st;
    // Goes on only when the file at the database path is still the one with this inode.
    if (!m_database.db() || ::stat(QFile::encodeName(m_database.path()).constData(), &st) != 0 ||
        quint64(st.st_ino) != inode)
        return false; // read-only here, or already rebuilt
    if (!m_reportedDamage)
        printErrorLine(QStringLiteral("The file index's text content is damaged: rebuilding it"));
    m_reportedDamage = true;
    // The damaged pages may lie anywhere in the file: start a new one from the names.
    if (!m_database.startOver()) {
        m_database.reportUnstorable();
        return false;
    }
    {
        std::unique_lock lock(m_store.lock);
        // Clears ContentDone for every file so all content is indexed again from id 0.
        for (uint32_t id = 0; id < m_store.count(); ++id)
            m_store.setFlags(id, m_store.flags(id) & ~IndexStore::ContentDone);
    }
    m_cursor = 0;
    m_retryFrom = IndexStore::kNone;
    return true;
}
