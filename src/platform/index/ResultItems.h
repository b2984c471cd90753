#pragma once

#include "platform/index/MetadataQuery.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <QStringList>

// Content types by the text after a name's first dot ("tar.gz", "JPG"), or by the whole
// name when it has none, shared by all queries: resolving a type through the MIME
// database costs more than a whole scan.
struct TypeCache {
    QMutex lock;
    QHash<QString, QPair<QString, QStringList>> byExtension;
};

// Makes the items a query delivers, typed through the shared cache.
class ResultItems {
public:
    explicit ResultItems(TypeCache& cache);
    MetadataItemPtr make(const QByteArray& rawName, const QByteArray& path, bool isFolder,
                         qint64 size);

private:
    TypeCache& m_cache;
    const QStringList m_folderTree;
};
