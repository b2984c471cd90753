/*
 * Chooses the command path to record: an absolute, executable first argument, else the running
 * binary's own path.
 */
#include "platform/LaunchCommand.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace LaunchCommand {

QString program() {
    // With no arguments, value(0) is empty, which is not absolute, so the check fails and the
    // binary's path is used.
    const QFileInfo first(QCoreApplication::arguments().value(0));
    if (first.isAbsolute() && first.isFile() && first.isExecutable())
        return first.filePath();
    return QCoreApplication::applicationFilePath();
}

} // namespace LaunchCommand
