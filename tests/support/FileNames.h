#pragma once

#include "core/File.h"

#include <QStringList>

// The names of a list of files, in list order.
inline QStringList fileNames(const FileList& files) {
    QStringList out;
    for (const FilePtr& f : files)
        out << f->fileName();
    return out;
}
