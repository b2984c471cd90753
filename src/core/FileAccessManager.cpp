/*
 * Holds the full-disk-access flag as a Qt property; the setter emits the change signal only when
 * the value differs.
 */
#include "core/FileAccessManager.h"

FileAccessManager::FileAccessManager(bool hasFullDiskAccess, QObject* parent)
    : QObject(parent), m_hasFullDiskAccess(hasFullDiskAccess) {}

void FileAccessManager::setHasFullDiskAccess(bool granted) {
    if (granted == m_hasFullDiskAccess)
        return;
    m_hasFullDiskAccess = granted;
    emit hasFullDiskAccessChanged(granted);
}
