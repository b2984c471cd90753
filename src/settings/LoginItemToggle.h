#pragma once

#include <QCheckBox>
#include <QCoro/QCoroTask>

// The "Launch at login" switch: shows whether the desktop's autostart entry for the
// program exists (and is not hidden), and writes or removes it when flipped. The file
// is read and written on a worker thread; the switch follows what is on disk after
// each write.
class LoginItemToggle : public QCheckBox {
    Q_OBJECT
public:
    explicit LoginItemToggle(QWidget* parent = nullptr);

    // The program the entry starts: the running executable unless set otherwise.
    void setProgram(const QString& program) { m_program = program; }

signals:
    // After each read of the entry's state, with the state shown.
    void stateRead(bool enabled);

protected:
    // Read again each time it comes on screen: the other switch (the onboarding's or the
    // settings window's) or the desktop's own settings may have changed the entry.
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> refresh();
    QCoro::Task<> apply(bool enabled);

    QString m_program;
};
