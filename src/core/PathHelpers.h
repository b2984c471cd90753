#pragma once

#include "core/File.h"
#include "platform/Error.h"
#include "platform/RelativeDateFormatter.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The user's home folder: absolute, without a trailing "/".
const QString& homeDirectoryPath();

// The path with the home folder written as "~": only the home folder itself or a path
// inside it ("/home/al/x" for "/home/al", never "/home/alice").
QString abbreviateHome(const QString& path);

// A leading "~" stands for the home folder: "~" gives the home path, "~x" gives the
// home path, "/" and "x". Any other text is returned unchanged.
QString expandTilde(const QString& text);
// A typed path's tilde, as a shell reads it: "~" and "~/x" as expandTilde does, "~name"
// and "~name/x" in that user's home folder. None when no such user exists. Looks the
// user up (a local file, or a directory service): never on the UI thread.
std::optional<QString> expandTypedTilde(const QString& text);

// Whether `path` lies strictly inside `folder`, by whole standardised components.
bool isPathInside(const QString& path, const QString& folder);
// Like isPathInside, but also true when both name the same place.
bool isPathInsideOrSame(const QString& path, const QString& folder);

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
// The folder above a typed "/" or "~" path, ending in "/", the home folder shown as "~".
std::optional<QString> parentFolderPath(const QString& text);

// Puts the file's URL on the clipboard; fails with "ClipboardError" code 2.
std::optional<Error> copyToClipboard(const File& file);

// The one shared relative-date formatter, abbreviated units.
const RelativeDateFormatter& relativeDateFormatter();

class FileSearchService;
// The search service views reach: the shared one unless another was set.
FileSearchService& fileSearchService();
void setFileSearchService(FileSearchService* service); // none restores the shared one
