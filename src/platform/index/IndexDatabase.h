#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class FileLock;
class IndexStore;
struct sqlite3;

// The index's file: the lock that makes one program its writer, opening and checking
// it, loading the store from it, saving the store into it, and starting a new file
// when the old one is damaged or from another version. Index thread only.
class IndexDatabase {
public:
    IndexDatabase(IndexStore& store, QString path);
    ~IndexDatabase();

    // Loads what was saved, or starts a new file. Where another copy of the program
    // holds the lock, only reads: this session's changes stay in memory.
    void open();
    bool loaded() const { return m_loaded; }
    const QByteArray& loadedRulesKey() const { return m_loadedRulesKey; }
    // None without the lock or where nothing can be stored.
    sqlite3* db() const { return m_db; }
    const QString& path() const { return m_path; }

    bool save(const QByteArray& rulesKey);
    // Copies the write-ahead log into the file and empties it; false when a reader held
    // it back (the next checkpoint finishes the work).
    bool checkpoint();
    // Replaces the file with an empty one; the next save writes all of the store.
    bool startOver();
    void reportUnstorable() const;

private:
    bool openFile(bool fresh);
    void loadReadOnly();

    IndexStore& m_store;
    QString m_path;
    // Held for the database's life: only its holder writes, moves or deletes the file.
    std::unique_ptr<FileLock> m_lock;
    sqlite3* m_db = nullptr;
    bool m_loaded = false;
    QByteArray m_loadedRulesKey;
};
