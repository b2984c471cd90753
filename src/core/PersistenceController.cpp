/*
 * Builds the program's object store from a model of the favourite and recent-search entities, kept
 * in DataModel.sqlite in the app data folder, and hands out one shared instance.
 */
#include "core/PersistenceController.h"

#include "core/Favorite.h"
#include "core/FileSearch.h"
#include "platform/store/AppPaths.h"

namespace {
PersistenceController* sharedController = nullptr;
} // namespace

PersistenceController& PersistenceController::shared() {
    // Created on first call; the pointer lets closeShared act only after shared() has run.
    static PersistenceController controller(defaultStorePath());
    sharedController = &controller;
    return controller;
}

void PersistenceController::closeShared() {
    if (sharedController)
        sharedController->container().close();
}

PersistenceController::PersistenceController(const QString& filePath)
    : m_container(std::make_unique<ObjectStore>(dataModel(), filePath)) {}

ObjectModel PersistenceController::dataModel() {
    return {QStringLiteral("DataModel"),
            {Favorite::entityDescription(), FileSearch::entityDescription()}};
}

QString PersistenceController::defaultStorePath() {
    return AppPaths::dataDir() + QStringLiteral("/DataModel.sqlite");
}
