#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Opening a FIFO waits for a writer and a device may never answer: every file the
// program reads on its own (indexed text, previews) goes through here, so open() never
// blocks and only regular files are read.
namespace RegularFile {

// Opens `path` read-only into `file` (which owns the descriptor); false when it cannot
// be opened or is not a regular file.
bool open(QFile& file, const QString& path);

// True when something other than a regular file (a FIFO, a device, a folder) stands at
// `path`, or a link to one. Such a thing in place of one of the program's own files must
// be moved aside unread.
bool isSomethingElse(const QString& path);

// Up to `maxBytes` from the start of `path`; `ok` is false when it could not be read.
QByteArray readStart(const QString& path, qint64 maxBytes, bool* ok = nullptr);

} // namespace RegularFile
