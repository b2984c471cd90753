/*
 * Turns a raw name and path from the index into a shared IndexedItem that carries a content type.
 * Folders get the folder or application bundle type directly. Files are typed by a key taken from
 * the name, looked up in the shared TypeCache under its mutex, and resolved through ContentType
 * only on a miss.
 */
#include "platform/index/ResultItems.h"

#include "platform/ContentType.h"
#include "platform/index/IndexedItem.h"

#include <QFile>

ResultItems::ResultItems(TypeCache& cache)
    : m_cache(cache), m_folderTree(ContentType::folder().tree()) {}

MetadataItemPtr ResultItems::make(const QByteArray& rawName, const QByteArray& path, bool isFolder,
                                  qint64 size) {
    const QString name = QFile::decodeName(rawName);
    if (isFolder) {
        // An application bundle is a package, not a folder, as the file listing says too.
        if (name.endsWith(QLatin1String(".app"))) {
            const ContentType bundle = ContentType::applicationBundle();
            return std::make_shared<IndexedItem>(name, QFile::decodeName(path), true, 0,
                                                 bundle.identifier(), bundle.tree());
        }
        return std::make_shared<IndexedItem>(name, QFile::decodeName(path), true, 0,
                                             ContentType::folder().identifier(), m_folderTree);
    }
    // Searching from index 1 keeps a leading dot from counting: ".bashrc" is keyed "/.bashrc", and
    // "a.tar.gz" is keyed "tar.gz".
    const qsizetype dot = name.indexOf(u'.', 1);
    // A name without an extension ("README") is typed by the whole name: cached by
    // it, behind a "/" no extension can hold.
    const QString key = dot > 0 ? name.mid(dot + 1) : u'/' + name;
    QPair<QString, QStringList> type;
    {
        QMutexLocker locker(&m_cache.lock);
        const auto found = m_cache.byExtension.constFind(key);
        if (found != m_cache.byExtension.cend())
            return std::make_shared<IndexedItem>(name, QFile::decodeName(path), false, size,
                                                 found->first, found->second);
    }
    // The lock is not held while resolving, so two threads may resolve the same key and both
    // insert it.
    auto resolved = ContentType::forFileName(name);
    if (!resolved && dot > 0)
        resolved = ContentType::fromFilenameExtension(name.mid(name.lastIndexOf(u'.') + 1));
    if (resolved)
        type = {resolved->identifier(), resolved->tree()};
    {
        QMutexLocker locker(&m_cache.lock);
        // An unresolved name caches an empty type too, so it is not resolved again; the whole
        // cache is dropped once it passes 4096 entries.
        if (m_cache.byExtension.size() > 4096)
            m_cache.byExtension.clear();
        m_cache.byExtension.insert(key, type);
    }
    return std::make_shared<IndexedItem>(name, QFile::decodeName(path), false, size, type.first,
                                         type.second);
}
