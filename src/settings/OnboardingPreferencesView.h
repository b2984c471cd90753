/*
 * Declares the setup screen, whose accessors hand out its children; the widget tree keeps owning
 * them, so callers must not delete them.
 */
#pragma once

#include <QWidget>

class AppSettings;
class FileAccessManager;
class FileAccessView;
class LoginItemToggle;
class NiceButton;
class ShortcutRecorder;

// The setup screen: launch at login, the launch hotkey and Full Disk Access, then "Next".
class OnboardingPreferencesView : public QWidget {
    Q_OBJECT
public:
    OnboardingPreferencesView(AppSettings& settings, FileAccessManager& fileAccessManager,
                              QWidget* parent = nullptr);

    NiceButton* button() const { return m_button; }
    LoginItemToggle* loginItemToggle() const { return m_loginItem; }
    ShortcutRecorder* recorder() const { return m_recorder; }
    FileAccessView* fileAccessView() const { return m_access; }

private:
    AppSettings& m_settings;
    NiceButton* m_button;
    LoginItemToggle* m_loginItem;
    ShortcutRecorder* m_recorder;
    FileAccessView* m_access;
};
