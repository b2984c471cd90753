#pragma once

#include "core/FileSearch.h"

#include <QObject>

class ManagedObjectContext;

// The home screen's recent searches, newest first. When the store holds none at all,
// creating the model first stores "~/Downloads" and "~/Desktop".
class RecentSearchViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(FileSearchList fileSearches READ fileSearches NOTIFY fileSearchesChanged)

public:
    // Searches live in `context`.
    explicit RecentSearchViewModel(ManagedObjectContext& context, QObject* parent = nullptr);

    const FileSearchList& fileSearches() const { return m_fileSearches; }

    // The newest `limit` searches (0: all); a failed fetch keeps the old list.
    void fetchRecentSearches(qint64 limit);
    void seedDefaultSearches();

signals:
    void fileSearchesChanged();

private:
    ManagedObjectContext* m_context;
    FileSearchList m_fileSearches;
};
