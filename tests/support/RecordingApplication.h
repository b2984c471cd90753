#pragma once

// The desktop's default application for what the tests open (text, folders, web
// links), registered where GIO looks, as a user's choice is: a desktop entry in
// $XDG_DATA_HOME/applications and the defaults in $XDG_CONFIG_HOME/mimeapps.list. It
// records every address it is started with, one a line. Make it before anything opens a
// file: GIO reads the entries once per process.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

class RecordingApplication {
public:
    RecordingApplication() {
        const QString script = m_folder.filePath(QStringLiteral("recorder"));
        write(script,
              QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >>'%1'; done\n")
                  .arg(record()));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(data + QStringLiteral("/applications"));
        QDir().mkpath(config);
        const QString types = QStringLiteral("text/plain;inode/directory;x-scheme-handler/https;");
        write(data + QStringLiteral("/applications/bq-test-recorder.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%1 %U\n"
                             "MimeType=%2\n")
                  .arg(script, types));
        QString defaults = QStringLiteral("[Default Applications]\n");
        for (const QString& type : types.split(u';', Qt::SkipEmptyParts))
            defaults += type + QStringLiteral("=bq-test-recorder.desktop\n");
        write(config + QStringLiteral("/mimeapps.list"), defaults);
        qputenv("XDG_DATA_DIRS", (data + QStringLiteral(":/usr/local/share:/usr/share")).toUtf8());
    }

    // What it was started with, in order.
    QList<QUrl> opened() const {
        QFile file(record());
        QList<QUrl> urls;
        if (!file.open(QIODevice::ReadOnly))
            return urls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith('/')) // GIO hands a local file on by its path
                urls << QUrl::fromLocalFile(QString::fromUtf8(line));
            else if (!line.isEmpty())
                urls << QUrl::fromEncoded(line);
        }
        return urls;
    }
    void clear() const { QFile::remove(record()); }

private:
    QString record() const { return m_folder.filePath(QStringLiteral("opened")); }
    static void write(const QString& path, const QString& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    QTemporaryDir m_folder;
};
