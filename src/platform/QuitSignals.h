#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal, so that they end the program the way its
// Quit does (a session's logout sends SIGTERM). The handler only writes the signal's
// number to a pipe, the one thing it may safely do; a socket notifier reads it on the
// thread that made this object. One instance at a time; the signals' default actions
// come back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // False when the pipe or a handler could not be set up (the signals then keep their
    // default action: they end the program at once).
    bool isInstalled() const { return m_installed; }
    // Whether a signal came already: one read by a nested event loop before anyone
    // listened still counts.
    bool hasReceived() const { return m_received; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
    bool m_received = false;
};
