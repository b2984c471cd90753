#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Makes a folder, or a file holding `contents`, at `relativePath` in the home folder,
// with the folders above it; returns its path.
inline QString makeHomeEntry(const QString& relativePath, bool folder, const QByteArray& contents) {
    const QString path = QDir::home().filePath(relativePath);
    if (folder) {
        QDir().mkpath(path);
    } else {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }
    return path;
}
