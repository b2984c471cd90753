#pragma once

#include "platform/FullDiskAccessChecker.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class AppSettings;
class FileAccessManager;

class QPushButton;

// The "Enable File Access" button: asks for the grant (unless it is there by now)
// with a modal alert over the window in front, then tests the grant again.
class FullDiskAccessView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPromptTitle = QStringLiteral("Enable File Access for Brindlequay");
    static inline const QString kPromptMessage = QStringLiteral(
        "File Access allows Brindlequay to work with all your files, providing a seamless "
        "experience across your entire system.");
    static inline const QString kOpenSettings = QStringLiteral("Open Settings");
    static inline const QString kNotNow = QStringLiteral("Not Now");

    FullDiskAccessView(FileAccessManager& fileAccessManager, AppSettings& settings,
                       QWidget* parent = nullptr);

    QCoro::Task<> requestAccess();

    QPushButton* button() const { return m_button; }
    // The alert while it is open: the prompt, or what to do when no settings page exists.
    QMessageBox* alert() const { return m_alert; }

signals:
    // After each request, once the grant has been tested again.
    void requestFinished();

private:
    QCoro::Task<> recheck();
    void openPrivacySettings(const FullDiskAccessChecker::Result& result);
    // Once the alerts have closed, the window they stood over takes the keyboard again.
    void giveKeyboardBack();

    FileAccessManager& m_fileAccessManager;
    AppSettings& m_settings;
    QPushButton* m_button;
    QPointer<QMessageBox> m_alert;
};

// The folders the grant must cover: those the path rules include.
QStringList includedFolders(const AppSettings& settings);
// The grant test, run on a worker thread.
QCoro::Task<FullDiskAccessChecker::Result> checkFullDiskAccess(QStringList folders);
// Tests the grant and stores the answer in `manager`; true when it did, false when
// `view` went away during the test.
QCoro::Task<bool> updateFullDiskAccess(QPointer<QWidget> view, FileAccessManager& manager,
                                       const AppSettings& settings);
