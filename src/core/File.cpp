/*
 * Builds File entries whose URL is computed once, at construction, from the path and directory
 * flag. It also supplies the panel's actions on an entry: a home-abbreviated display path,
 * revealing it in the file manager, a preview URL, drag data and a clipboard copy through the
 * platform pasteboard.
 */
#include "core/File.h"

#include "core/PathHelpers.h"
#include "platform/FileUrl.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QMimeData>

File::File(QString fileName, QString path, bool isDirectory, std::optional<qint64> fileSize,
           std::optional<ContentType> contentType)
    : m_fileName(std::move(fileName)), m_path(std::move(path)), m_fileSize(fileSize),
      m_contentType(std::move(contentType)), m_isDirectory(isDirectory),
      m_url(FileUrl::fromPath(m_path, m_isDirectory)) {}

FilePtr File::make(QString fileName, QString path, bool isDirectory, std::optional<qint64> fileSize,
                   std::optional<ContentType> contentType) {
    return std::make_shared<File>(std::move(fileName), std::move(path), isDirectory, fileSize,
                                  std::move(contentType));
}

QString File::displayPath() const {
    QString shown = abbreviateHome(m_path);
    // The slash is added only to folders whose abbreviated path lacks one, so "/" stays "/".
    if (m_isDirectory && !shown.endsWith(u'/'))
        shown += u'/';
    return shown;
}

void File::showInFinder() const {
    const QString filePath = FileUrl::path(m_url);
    // Drops the last component: "/a/b" gives "/a", while "/a" gives an empty section, which
    // becomes "/".
    QString folder = filePath.section(u'/', 0, -2);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    Workspace::selectFile(filePath, folder);
}

QUrl File::previewItemUrl() const {
    // Built from the path text, not from m_url, so a folder URL results only from a trailing slash
    // in the path, whatever isDirectory says.
    return FileUrl::fromPathText(m_path);
}

QMimeData* File::makeMimeData() const {
    QMimeData* mime = Pasteboard::fileUrlsMimeData({m_url});
    // The plain URL text is set after the file-URL item.
    mime->setText(m_url.toString());
    return mime;
}

std::optional<Error> copyToClipboard(const File& file) {
    // The pasteboard is cleared before writing; a false return from the write becomes
    // ClipboardError with code 2.
    Pasteboard::clearContents();
    if (!Pasteboard::writeFileUrls({file.url()}))
        return Error{QStringLiteral("ClipboardError"), 2,
                     QStringLiteral("Failed to write to clipboard.")};
    return std::nullopt;
}
