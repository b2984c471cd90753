#pragma once

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ObjectStore.h"

#include <memory>

// The program's one object store, "DataModel", with its favourites and recent
// searches, kept in the data folder. Everything goes through `viewContext()` on the
// main thread.
class PersistenceController {
public:
    static PersistenceController& shared();
    // Closes the shared store's file if it was ever opened (for an exit that runs no
    // destructors); nothing otherwise.
    static void closeShared();
    // A store at the given file, for tests and tools.
    explicit PersistenceController(const QString& filePath);

    static ObjectModel dataModel();
    static QString defaultStorePath();

    ObjectStore& container() { return *m_container; }
    ManagedObjectContext& viewContext() { return m_container->viewContext(); }

private:
    std::unique_ptr<ObjectStore> m_container;
};
