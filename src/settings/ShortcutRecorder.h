#pragma once

#include <QWidget>

class GlobalHotkeyService;
class QPushButton;
class QToolButton;

// Shows the global hotkey of one name and records a new one: click, then press the
// combination. Escape cancels, Backspace or the clear button removes the hotkey. While
// recording, the program's own hotkeys are released so the keys reach the recorder.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(const QString& name, QWidget* parent = nullptr);
    ShortcutRecorder(const QString& name, GlobalHotkeyService& service, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    bool isRecording() const { return m_recording; }
    void startRecording();
    void stopRecording();
    QString displayText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    bool handleKey(QKeyEvent* event);

    QString m_name;
    GlobalHotkeyService& m_service;
    QPushButton* m_field;
    QToolButton* m_clear;
    bool m_recording = false;
};
