/*
 * Reads files without ever waiting on what stands at a path: open() takes a non-blocking
 * descriptor and checks what it names, and readStart() reads through it.
 */
#include "platform/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

bool open(QFile& file, const QString& path) {
    int fd;
    // O_NONBLOCK keeps a FIFO's open from waiting for a writer; an open that a signal interrupts
    // is tried again.
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // What was opened is checked, not the name: it may have been replaced since.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool isSomethingElse(const QString& path) {
    struct stat st;
    // stat follows links, and this is false when nothing is there.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

QByteArray readStart(const QString& path, qint64 maxBytes, bool* ok) {
    QFile file;
    QByteArray bytes;
    const bool opened = open(file, path);
    if (opened)
        bytes = file.read(maxBytes);
    if (ok)
        *ok = opened && file.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace RegularFile
