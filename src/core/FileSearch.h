#pragma once

#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectModel.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A stored recent search: the text searched and when.
class FileSearch : public ManagedObject {
public:
    static inline const QString entityName = QStringLiteral("FileSearch");
    static EntityDescription entityDescription();
    // Recent searches, newest first, at most `limit` of them (0: all).
    static FetchRequest fetchRequest(qint64 limit = 0);

    std::optional<QString> searchText() const;
    void setSearchText(const std::optional<QString>& text);
    std::optional<QDateTime> searchDate() const;
    void setSearchDate(const std::optional<QDateTime>& date);
};

using FileSearchPtr = std::shared_ptr<FileSearch>;
using FileSearchList = QList<FileSearchPtr>;
