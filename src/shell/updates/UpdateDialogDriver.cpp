/*
 * Shows the updater's windows: at most one update dialog at a time, held through a guarded
 * pointer, plus non-modal, self-deleting message boxes for the up-to-date and error notices, which
 * return at once.
 */
#include "shell/updates/UpdateDialogDriver.h"

#include "shell/updates/UpdateDialog.h"

#include <QMessageBox>

namespace {

void showMessage(QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setModal(false);
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace

UpdateDialogDriver::~UpdateDialogDriver() {
    // Deletes a dialog still open at teardown; one already closed has deleted itself and left the
    // pointer null.
    if (m_dialog)
        delete m_dialog.data();
}

void UpdateDialogDriver::showUpdateFound(const AppcastItem& update, const QString& currentVersion,
                                         std::function<void(UpdateChoice)> reply) {
    if (m_dialog) {
        // The old window's answer belongs to a session that is over.
        QObject::disconnect(m_dialog, &UpdateDialog::chosen, nullptr, nullptr);
        // Closing runs the dialog's done, which would emit RemindLater; with the signal cut, that
        // answer goes nowhere.
        m_dialog->close();
    }
    m_dialog = new UpdateDialog(update, currentVersion);
    // The dialog is the connection's context, so the reply closure is dropped when the dialog is
    // destroyed.
    QObject::connect(m_dialog, &UpdateDialog::chosen, m_dialog,
                     [reply = std::move(reply)](UpdateChoice choice) { reply(choice); });
    m_dialog->show();
    showUpdateInFocus();
}

void UpdateDialogDriver::showUpdateInFocus() {
    if (!m_dialog)
        return;
    m_dialog->raise();
    m_dialog->activateWindow();
}

void UpdateDialogDriver::showUpToDate(const QString& currentVersion) {
    showMessage(QMessageBox::Information, QStringLiteral("You're up to date!"),
                QStringLiteral("Brindlequay %1 is currently the newest version available.")
                    .arg(currentVersion));
}

void UpdateDialogDriver::showUpdaterError(const QString& message) {
    showMessage(QMessageBox::Warning, QStringLiteral("Update Error!"), message);
}
