/*
 * Sends a C stream such as stdout to a file while the object lives, then returns what was
 * captured: the constructor saves a copy of the stream's descriptor and reopens the stream on the
 * file, and finish restores it.
 */
#pragma once

#include <QFile>
#include <QString>
#include <cstdio>
#include <unistd.h>

// Captures what is written to standard output or standard error while it lives.
class StreamCapture {
public:
    StreamCapture(FILE* stream, const QString& file) : m_stream(stream), m_file(file) {
        // Flushing first keeps output buffered before the capture out of the file.
        std::fflush(m_stream);
        m_saved = dup(fileno(m_stream));
        FILE* reopened = std::freopen(QFile::encodeName(file).constData(), "w", m_stream);
        Q_UNUSED(reopened);
    }
    ~StreamCapture() { finish(); }

    // Restores the stream only on the first call, after which m_saved is -1. Later calls and the
    // destructor only reread the file, and give an empty string if it cannot be opened.
    QString finish() {
        if (m_saved >= 0) {
            std::fflush(m_stream);
            dup2(m_saved, fileno(m_stream));
            close(m_saved);
            m_saved = -1;
        }
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

private:
    FILE* m_stream;
    QString m_file;
    int m_saved = -1;
};
