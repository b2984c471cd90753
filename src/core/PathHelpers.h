#pragma once

#include <QString>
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

// The folder above a typed "/" or "~" path, ending in "/", the home folder shown as "~".
std::optional<QString> parentFolderPath(const QString& text);
