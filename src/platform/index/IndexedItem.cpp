/*
 * Holds one hit's name, path, size and type data as fixed copies and answers attribute lookups
 * from them.
 */
#include "platform/index/IndexedItem.h"

IndexedItem::IndexedItem(QString name, QString path, bool isFolder, qint64 size, QString type,
                         QStringList typeTree)
    : m_name(std::move(name)), m_path(std::move(path)), m_isFolder(isFolder), m_size(size),
      m_type(std::move(type)), m_typeTree(std::move(typeTree)) {}

QVariant IndexedItem::value(const QString& attribute) const {
    // Both name attributes return the same stored name. Folders report no size, an empty type or
    // type tree gives a null QVariant, and any other attribute gives a null QVariant too.
    if (attribute == MetadataAttribute::fsName || attribute == MetadataAttribute::displayName)
        return m_name;
    if (attribute == MetadataAttribute::path)
        return m_path;
    if (attribute == MetadataAttribute::fsSize)
        return m_isFolder ? QVariant() : QVariant(m_size);
    if (attribute == MetadataAttribute::contentType)
        return m_type.isEmpty() ? QVariant() : QVariant(m_type);
    if (attribute == MetadataAttribute::contentTypeTree)
        return m_typeTree.isEmpty() ? QVariant() : QVariant(m_typeTree);
    return {};
}
