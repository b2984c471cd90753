/*
 * Tracks whether an update awaits the user. The updater's delegate callbacks mark or clear it,
 * each by posting a closure to the application object's thread. The setters there emit change
 * signals only when a value really changes.
 */
#include "shell/updates/UpdateStatusManager.h"

#include <QCoreApplication>
#include <QPointer>

UpdateStatusManager& UpdateStatusManager::shared() {
    // Created once and never deleted, so it outlives any code that still reads it.
    static UpdateStatusManager* instance = new UpdateStatusManager();
    return *instance;
}

UpdateStatusManager::UpdateStatusManager(QObject* parent) : QObject(parent) {
    // Posted blocks go to the main thread whatever thread created the manager.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

void UpdateStatusManager::markUpdateAvailable(const AppcastItem& update) {
    // The posted closure may run after the manager is gone, and the weak pointer lets it skip the
    // work then. The version is copied into the closure because the referenced item may not live
    // that long.
    QPointer<UpdateStatusManager> weak(this);
    const QString version = update.displayVersion;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, version] {
            if (weak)
                weak->setUpdateAvailable(true);
            // Checked again because the first setter's signal may reach code that destroys the
            // manager.
            if (weak)
                weak->setNewVersion(version);
        },
        Qt::QueuedConnection);
}

void UpdateStatusManager::clearUpdateAvailable() {
    QPointer<UpdateStatusManager> weak(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            if (weak)
                weak->setUpdateAvailable(false);
            if (weak)
                weak->setNewVersion(std::nullopt);
        },
        Qt::QueuedConnection);
}

void UpdateStatusManager::willHandleShowingUpdate(bool, const AppcastItem& update,
                                                  const UpdateState&) {
    markUpdateAvailable(update);
}

void UpdateStatusManager::didReceiveUserAttention(const AppcastItem&) {
    clearUpdateAvailable();
}

void UpdateStatusManager::willFinishUpdateSession() {
    clearUpdateAvailable();
}

void UpdateStatusManager::setUpdateAvailable(bool value) {
    if (m_updateAvailable == value)
        return;
    m_updateAvailable = value;
    emit updateAvailableChanged();
}

void UpdateStatusManager::setNewVersion(const std::optional<QString>& value) {
    if (m_newVersion == value)
        return;
    m_newVersion = value;
    emit newVersionChanged();
}
