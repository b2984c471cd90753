/*
 * Creates the dialog driver, then the updater that uses it, and starts the updater at once.
 */
#include "shell/updates/UpdaterController.h"

#include "platform/store/UserDefaults.h"
#include "platform/updates/BundleInfo.h"
#include "platform/updates/Updater.h"
#include "shell/updates/UpdateDialogDriver.h"
#include "shell/updates/UpdateStatusManager.h"

UpdaterController::UpdaterController(QObject* parent)
    : QObject(parent), m_driver(std::make_unique<UpdateDialogDriver>()),
      m_updater(new Updater(BundleInfo::infoDictionary(), UserDefaults::standard(), m_driver.get(),
                            &UpdateStatusManager::shared(), this)) {
    m_updater->start();
}

UpdaterController::~UpdaterController() {
    // The updater goes first: it may still hold the driver.
    delete m_updater;
}
