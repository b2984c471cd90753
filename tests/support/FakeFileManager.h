#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

// A file manager for tests, on its own connection and thread. It answers
// org.freedesktop.FileManager1: ShowItems, and OpenWindowsWithLocations unless told not to; each
// window takes org.gtk.Actions Activate("close-current-view") and closes. It also holds a
// selection, which, as with the real ones, no other program can read. Introspection shows which
// windows exist.
class FakeFileManager {
public:
    struct Window {
        QString objectPath;
        QStringList locations;
    };
    struct ShowItemsCall {
        QStringList uris;
        QString startupId;
    };

    explicit FakeFileManager(const QString& busAddress);
    ~FakeFileManager();

    // Takes the file manager's name on the bus; false when that fails.
    bool start();
    void stop();

    void setWindows(const QList<Window>& windows);
    void setSelection(const QStringList& uris);
    // Whether the windows are listed (GNOME Files does, most others do not).
    void setListsWindows(bool lists);
    // Whether calls are answered; while not, they are held (as by a file manager that
    // hangs) until answerHeld().
    void setAnswers(bool answers);
    // Answers the calls held so far, as the file manager would have.
    void answerHeld();
    qsizetype heldCalls() const;
    // Whether a closed window stays listed although its object is gone, as it does in
    // GNOME Files until another window opens or moves.
    void setListsClosedWindows(bool lists);

    // The open windows.
    QList<Window> windows() const;
    QStringList closedWindows() const;
    QList<ShowItemsCall> showItemsCalls() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    QThread m_thread;
    QString m_connectionName;
    class Service;
    Service* m_service = nullptr;
};
