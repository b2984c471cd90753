#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class IndexDatabase;
class IndexStore;
class QTimer;
struct sqlite3;

// Indexes the text of text files after the names, a slice at a time on the index
// thread: one transaction per slice, a slice that fails tried again later, and a
// content index found damaged rebuilt from the names.
class ContentPass : public QObject {
    Q_OBJECT
public:
    // `namesWaiting` tells whether names are still to be gathered: they come first.
    ContentPass(IndexStore& store, IndexDatabase& database, std::function<bool()> namesWaiting,
                QObject* parent);

    void start();
    bool indexing() const;
    // A file's content is to be read again (it changed).
    void fileChanged(uint32_t id);
    // Drops the stored texts of `paths` (and of everything under them when `subtree`).
    void deleteContent(const std::vector<QByteArray>& paths, bool subtree);
    // Ids were renumbered: the pass starts over from the first entry.
    void renumbered();
    // A content query failed on the database file with this inode: starts a new file
    // from the names. False when there is nothing to rebuild (read-only, or done already)
    // or no new file could be made.
    bool rebuildAfterDamage(quint64 inode);
    // The next `count` text inserts fail as on a full disk.
    void failInserts(int count) { m_failInserts = count; }

signals:
    // Files were read (text or not) since the index was last saved: their progress is
    // kept only with the index.
    void progressUnsaved();
    void passFinished(bool progressed);
    void allIndexed(); // every text file's text is in, nothing left to retry
    void statusChanged();

private:
    // What one slice read: the files it is done with, and the first that failed.
    struct Slice {
        std::vector<uint32_t> done;
        uint32_t failed = 0xffffffffu;
    };

    void indexSlice();
    // Reads and stores texts from the cursor on for one slice's time; false when the
    // inserts could not be prepared.
    bool readSlice(sqlite3* db, Slice& slice);
    void retry();
    bool isText(const QString& name);
    // The file's text folded for matching, or nothing when it is not text after all.
    std::optional<QByteArray> readText(uint32_t id, const QByteArray& path,
                                       bool looksLikeText) const;
    void finishPass();

    IndexStore& m_store;
    IndexDatabase& m_database;
    std::function<bool()> m_namesWaiting;
    uint32_t m_cursor = 0;
    uint32_t m_retryFrom = 0xffffffffu; // first file whose text could not be stored
    QTimer* m_retryTimer = nullptr;
    int m_failInserts = 0;
    bool m_reportedDamage = false;
    bool m_progressed = false; // files done since the pass started
    bool m_indexing = false;
    QHash<QString, bool> m_textBySuffix;
};
