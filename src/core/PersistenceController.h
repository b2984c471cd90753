#pragma once

#include "platform/ManagedObjectContext.h"
#include "platform/ObjectStore.h"

#include <memory>

// The program's one object store, "DataModel", with its favourites and recent
// searches, kept in the data folder. Everything goes through `viewContext()` on the
// main thread.
class PersistenceController {
public:
    static PersistenceController& shared();
    // A store at the given file, for tests and tools.
    explicit PersistenceController(const QString& filePath);

    static ObjectModel dataModel();
    static QString defaultStorePath();

    ObjectStore& container() { return *m_container; }
    ManagedObjectContext& viewContext() { return m_container->viewContext(); }

private:
    std::unique_ptr<ObjectStore> m_container;
};
