#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The desktop's file manager as a program may script it, over D-Bus
// (org.freedesktop.FileManager1). Every call is asynchronous and gives up after
// kFileManagerTimeoutMs: a file manager that hangs must not hold anyone waiting for long.

inline constexpr int kFileManagerTimeoutMs = 2000;

// One open window: its object path and the URIs of its tabs.
struct FileManagerWindow {
    QString objectPath;
    QStringList locations;

    // What the window shows: its first location; none when it has no tab at all.
    std::optional<QString> target() const;
    // The target as a local file URL ("file:///..." with its percent-encoding kept);
    // none for anything else (recent files, trash, network places, search results).
    std::optional<QString> targetUrl() const;
};

class FileManagerApplication {
public:
    // The file manager on `bus`; none when the bus is down or no file manager is on it
    // or can be started by it.
    static QCoro::Task<std::optional<FileManagerApplication>> connect(QDBusConnection bus);

    struct Windows {
        // The open windows in the order the file manager lists them, without those it
        // lists but no longer has on the bus; none when it does not list its windows
        // (most file managers other than GNOME Files) or does not answer.
        std::optional<QList<FileManagerWindow>> windows;
        QString error;
    };
    // The application must outlive the returned task.
    QCoro::Task<Windows> windows() const;
    // Closes the window's current view; the reason when that fails, none when it worked.
    QCoro::Task<std::optional<QString>> close(FileManagerWindow window) const;

private:
    explicit FileManagerApplication(const QDBusConnection& bus) : m_bus(bus) {}
    QDBusConnection m_bus;
};

// A failed script: a number and a message, printed as one line of text.
struct ScriptError {
    int number = 0;
    QString message;
    QString description() const;
};

struct ScriptResult {
    // The returned list of texts; none when the script failed.
    std::optional<QStringList> value;
    std::optional<ScriptError> error;
};

// The few file-manager scripts the program runs, in the classic "tell application"
// form. A script is read when it runs: what this stand-in cannot do fails there with
// an error, the way a script that the file manager refuses would.
class FileManagerScript {
public:
    // None only for an empty text.
    static std::optional<FileManagerScript> make(const QString& source);

    // The script must outlive the returned task.
    QCoro::Task<ScriptResult> execute(QDBusConnection bus) const;

private:
    explicit FileManagerScript(QString source) : m_source(std::move(source)) {}
    QString m_source;
};
