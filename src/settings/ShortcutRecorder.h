#pragma once

#include "platform/hotkeys/HotkeyProblem.h"
#include "platform/keys/Shortcut.h"

#include <QPointer>
#include <QWidget>

class GlobalHotkeyService;
class QLabel;
class QPushButton;
class QToolButton;

// Shows the global hotkey of one name and records a new one: click, then press the
// combination. Escape cancels, Backspace or the clear button removes the hotkey. While
// recording, the program's own hotkeys are released and the keyboard is grabbed so the
// keys reach the recorder. A line under it says when the hotkey cannot work here (or
// which other hotkey has a combination just pressed), and what to do instead.
// A screen reader hears the recording button as "<title> shortcut: <keys>", labelled by
// the row's title.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    static constexpr int kProblemMinimumWidth = 300;

    explicit ShortcutRecorder(const QString& name, QWidget* parent = nullptr);
    ShortcutRecorder(const QString& name, GlobalHotkeyService& service, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    bool isRecording() const { return m_recording; }
    void startRecording();
    void stopRecording();
    QString displayText() const;
    // The row's title beside the recorder: it labels the recording button and names it.
    void setTitleLabel(QLabel* label);
    QLabel* titleLabel() const;
    QPushButton* recordButton() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    // The line under the recorder; empty while the hotkey works.
    QString problemText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showState();
    bool handleKey(QKeyEvent* event);

    QString m_name;
    GlobalHotkeyService& m_service;
    QPushButton* m_field;
    QToolButton* m_clear;
    QLabel* m_problem;
    QPointer<QLabel> m_titleLabel;
    bool m_recording = false;
};
