#pragma once

#include "core/CodableAppStorage.h"
#include "core/SettingsRecords.h"

#include <QObject>

class FileIndex;

// Keeps the index crawling the folders the stored path rules name: now, and whenever
// the rules change.
class IndexRulesSync : public QObject {
    Q_OBJECT
public:
    explicit IndexRulesSync(FileIndex& index, QObject* parent = nullptr);

private:
    void sync();

    FileIndex& m_index;
    CodableAppStorage<SearchFiltersSettingsData> m_searchFiltersSettings;
};
