#pragma once

#include "core/File.h"

#include <QString>
#include <QUrl>
#include <functional>

// A File for a URL, with the given parent; none when the entry cannot be read.
FilePtr makeFile(const QUrl& url, const FilePtr& parent = nullptr);
// A folder's visible entries (names starting with "." are hidden) in the order the
// file system gives them; empty when the folder cannot be listed.
FileList listDirectory(const QUrl& folderUrl, const FilePtr& parent = nullptr);
// The same listing of a folder path, ending early (with what it has) once `cancelled`
// says so; `firstEntries` gets the first `firstCount` entries as soon as they are read.
// Names that are not valid UTF-8 are left out.
FileList listFolder(const QString& folderPath, const FilePtr& parent,
                    const std::function<bool()>& cancelled,
                    const std::function<void(const FileList&)>& firstEntries = {},
                    qsizetype firstCount = 0);
// The files whose lower-cased name begins with `prefix` (which the caller lower-cases).
FileList filterFilesByPrefix(const FileList& files, const QString& prefix);
// The files for a typed "/" or "~" path, on the caller's thread (TypedPathLookup lists
// them on the listing threads).
FileList filesForTypedPathNow(const QString& text);
