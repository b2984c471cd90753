#pragma once

#include "platform/index/MetadataQuery.h"

#include <QString>
#include <QStringList>

// A query hit: a snapshot of the entry taken when the hit was delivered.
class IndexedItem final : public MetadataItem {
public:
    IndexedItem(QString name, QString path, bool isFolder, qint64 size, QString type,
                QStringList typeTree);
    QVariant value(const QString& attribute) const override;

private:
    QString m_name, m_path;
    bool m_isFolder;
    qint64 m_size;
    QString m_type;
    QStringList m_typeTree;
};
