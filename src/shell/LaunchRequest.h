#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What one launch of the program asks for. A launch while the program runs hands its
// request to the running copy; otherwise the program starts and then carries it out.
struct LaunchRequest {
    enum class Kind {
        open,     // plain launch: the panel
        hotkey,   // `hotkeyName`'s handler, as if its shortcut was pressed
        settings, // --settings
        quit,     // --quit
    };

    Kind kind = Kind::open;
    QString hotkeyName;
    // The launch's XDG_ACTIVATION_TOKEN: lets the window it shows take the keyboard.
    QString activationToken;

    bool operator==(const LaunchRequest&) const = default;

    // One line, as it travels between two copies of the program.
    QByteArray encoded() const;
    // Nothing for a line that no copy of the program writes.
    static std::optional<LaunchRequest> decoded(QByteArrayView line);
};

// The command line read into a request, or the text to print and the exit status.
struct LaunchArguments {
    std::optional<LaunchRequest> request;
    QString message;
    int exitStatus = 0;

    // `arguments` as QCoreApplication::arguments() gives them, program first.
    static LaunchArguments parse(const QStringList& arguments);
};
