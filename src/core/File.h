#pragma once

#include "platform/ContentType.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QMimeData;
class File;
using FilePtr = std::shared_ptr<File>;
using FileList = QList<FilePtr>;

// One entry of the file system as the panel shows it. A reference object: lists,
// selections and the preview share the same instance, and equality is identity
// (compare the FilePtr values). Ownership runs downwards: a folder owns its
// `children`, a child only points back at its `parent`.
class File {
public:
    File(QString fileName, QString path, bool isDirectory, std::optional<qint64> fileSize,
         std::optional<ContentType> contentType);
    static FilePtr make(QString fileName, QString path, bool isDirectory,
                        std::optional<qint64> fileSize, std::optional<ContentType> contentType);

    const QString& fileName() const { return m_fileName; }
    const QString& path() const { return m_path; }
    const QString& id() const { return m_path; }
    std::optional<qint64> fileSize() const { return m_fileSize; }
    const std::optional<ContentType>& contentType() const { return m_contentType; }
    bool isDirectory() const { return m_isDirectory; }
    const QUrl& url() const { return m_url; }

    const FileList& children() const { return m_children; }
    void setChildren(FileList children) { m_children = std::move(children); }
    FilePtr parent() const { return m_parent.lock(); }
    void setParent(const FilePtr& parent) { m_parent = parent; }

    // The path as the panel shows it: the home folder as "~", folders ending in "/".
    QString displayPath() const;
    // Selects this entry in a file-manager window of its parent folder.
    void showInFinder() const;

    // What the preview shows: a URL that is a folder URL only when `path` ends in "/".
    QUrl previewItemUrl() const;
    QString previewItemTitle() const { return m_fileName; }
    // Drag and copy: the file item first, then the plain URL.
    QMimeData* makeMimeData() const;

private:
    QString m_fileName;
    QString m_path;
    std::optional<qint64> m_fileSize;
    std::optional<ContentType> m_contentType;
    bool m_isDirectory;
    QUrl m_url;
    FileList m_children;
    std::weak_ptr<File> m_parent;
};

// Puts the file's URL on the clipboard; fails with "ClipboardError" code 2.
std::optional<Error> copyToClipboard(const File& file);
