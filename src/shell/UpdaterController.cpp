/*
 * Owns the update dialog driver and an Updater built from bundle info, user defaults, the driver
 * and the shared status manager. The updater is started as soon as it is built.
 */
#include "shell/UpdaterController.h"

#include "platform/BundleInfo.h"
#include "platform/Updater.h"
#include "platform/UserDefaults.h"
#include "shell/UpdateDialogDriver.h"
#include "shell/UpdateStatusManager.h"

// The updater is given m_driver.get(), so m_driver must come first in the class's member
// declaration order to be initialised in time.
UpdaterController::UpdaterController(QObject* parent)
    : QObject(parent), m_driver(std::make_unique<UpdateDialogDriver>()),
      m_updater(new Updater(BundleInfo::infoDictionary(), UserDefaults::standard(), m_driver.get(),
                            &UpdateStatusManager::shared(), this)) {
    m_updater->start();
}

// The unique_ptr m_driver is destroyed only after this body, and deleting the child here keeps
// ~QObject from deleting it later.
UpdaterController::~UpdaterController() {
    // The updater goes first: it may still hold the driver.
    delete m_updater;
}
