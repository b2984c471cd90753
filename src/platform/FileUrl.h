#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// File URLs and path standardisation, by text only: the disk is never consulted.
namespace FileUrl {

// The file URL of an absolute path; `directory` appends the trailing "/" a folder URL has.
QUrl fromPath(const QString& path, bool directory = false);
// The file URL of a path, treated as a folder exactly when the text ends in "/".
QUrl fromPathText(const QString& path);
// The decoded path of a file URL, without a trailing "/" (except for the root).
QString path(const QUrl& url);
// "." and ".." resolved and repeated slashes folded; a trailing "/" is dropped.
QString standardizedPath(const QString& path);
// The components of a standardised absolute path, the root counting as "/".
QStringList pathComponents(const QString& path);

} // namespace FileUrl
