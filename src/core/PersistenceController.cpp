#include "core/PersistenceController.h"

#include "core/Favorite.h"
#include "core/FileSearch.h"
#include "platform/Installed.h"
#include "platform/store/AppPaths.h"

PersistenceController& PersistenceController::shared() {
    return Installed<PersistenceController>::instance();
}

void PersistenceController::closeShared() {
    if (Installed<PersistenceController>::isInstalled())
        shared().container().close();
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
