/*
 * Implements the updater's window interface with Qt widgets and keeps the current update dialog so
 * it can be replaced or brought forward.
 */
#pragma once

#include "platform/updates/UpdateUserDriver.h"

#include <QPointer>

#include "shell/updates/UpdateDialog.h"

// The updater's windows as widgets: the update dialog and two short messages.
class UpdateDialogDriver : public UpdateUserDriver {
public:
    ~UpdateDialogDriver() override;

    void showUpdateFound(const AppcastItem& update, const QString& currentVersion,
                         std::function<void(UpdateChoice)> reply) override;
    void showUpdateInFocus() override;
    void showUpToDate(const QString& currentVersion) override;
    void showUpdaterError(const QString& message) override;

    UpdateDialog* dialog() const { return m_dialog; }

private:
    // Becomes null on its own once the dialog deletes itself after closing.
    QPointer<UpdateDialog> m_dialog;
};
