/*
 * Mirrors the updater's can-check flag into a flag of its own and re-emits only real changes; a
 * null updater leaves it false with nothing connected.
 */
#include "shell/updates/CheckForUpdatesViewModel.h"

#include "platform/updates/Updater.h"

CheckForUpdatesViewModel::CheckForUpdatesViewModel(Updater* updater, QObject* parent)
    : QObject(parent) {
    if (!updater)
        return;
    setCanCheckForUpdates(updater->canCheckForUpdates());
    connect(updater, &Updater::canCheckForUpdatesChanged, this,
            &CheckForUpdatesViewModel::setCanCheckForUpdates);
}

void CheckForUpdatesViewModel::setCanCheckForUpdates(bool value) {
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged(value);
}
