#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running program per user: the first launch listens on a local socket, a later
// launch finds it there, asks it to reopen and leaves. A socket left behind by a
// crash (nobody listening) is removed and taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // $XDG_RUNTIME_DIR/brindlequay-<uid>.socket, or in the temporary folder without it.
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);

    // True when this process is now the one instance; false when a running instance
    // was found and asked to reopen.
    bool claim();
    const QString& socketPath() const { return m_socketPath; }

signals:
    void reopenRequested();

private:
    bool tellRunningInstance();
    void readRequest(class QLocalSocket* socket);

    QString m_socketPath;
    QLocalServer m_server;
};
