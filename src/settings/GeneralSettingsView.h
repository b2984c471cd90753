#pragma once

#include <QWidget>

class AppSettings;
class LoginItemToggle;
class QCheckBox;
class QLabel;
class ShortcutRecorder;
class Updater;

// The General tab: launch at login, automatic update checks, the tray icon and the
// three global hotkeys.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFinderWindowsHelp =
        QStringLiteral("Browse file manager windows directly from Brindlequay");
    static inline const QString kSelectedFilesHelp = QStringLiteral(
        "Instantly bring selected files from active file manager window into Brindlequay");

    // `updater` may be null (no update checks in this build); its flag is read once.
    GeneralSettingsView(AppSettings& settings, Updater* updater, QWidget* parent = nullptr);

    // The update toggle's own state: it starts from the updater's flag and keeps its
    // value from then on, writing each change into the updater.
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }

    LoginItemToggle* loginItemToggle() const { return m_loginItem; }
    QCheckBox* automaticUpdatesToggle() const { return m_automaticUpdates; }
    QCheckBox* showMenuBarIconToggle() const { return m_showMenuBarIcon; }
    // The line under the tray toggle while no tray is there; empty otherwise.
    QString noTrayText() const;
    ShortcutRecorder* recorder(const QString& hotkeyName) const;

private:
    void sync();

    AppSettings& m_settings;
    Updater* m_updater;
    bool m_automaticallyChecksForUpdates;
    LoginItemToggle* m_loginItem;
    QCheckBox* m_automaticUpdates;
    QCheckBox* m_showMenuBarIcon;
    QLabel* m_noTray;
};
