#include "core/PathHelpers.h"

#include "core/FileSearchService.h"

#include "platform/FileUrl.h"
#include "platform/Pasteboard.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

const QString& homeDirectoryPath() {
    static const QString home = [] {
        QString h = QDir::homePath();
        while (h.size() > 1 && h.endsWith(u'/'))
            h.chop(1);
        return h;
    }();
    return home;
}

QString expandTilde(const QString& text) {
    if (!text.startsWith(u'~'))
        return text;
    const QString rest = text.mid(1);
    if (rest.isEmpty())
        return homeDirectoryPath();
    // Joining as a path component: exactly one "/" between the two.
    QString joined = homeDirectoryPath();
    if (!joined.endsWith(u'/'))
        joined += u'/';
    qsizetype start = 0;
    while (start < rest.size() && rest.at(start) == u'/')
        ++start;
    joined += rest.mid(start);
    while (joined.size() > 1 && joined.endsWith(u'/'))
        joined.chop(1);
    return joined;
}

namespace {

QStringList componentsForContainment(const QString& text) {
    QStringList parts = FileUrl::pathComponents(expandTilde(text));
    for (QString& part : parts)
        part = part.normalized(QString::NormalizationForm_C);
    return parts;
}

bool startsWithComponents(const QStringList& path, const QStringList& folder) {
    for (qsizetype i = 0; i < folder.size(); ++i)
        if (path.at(i) != folder.at(i))
            return false;
    return true;
}

std::optional<ContentType> contentTypeOf(const QFileInfo& info) {
    if (info.isDir())
        return info.suffix() == u"app" ? ContentType::applicationBundle() : ContentType::folder();
    if (auto type = ContentType::forFileName(info.fileName()))
        return type;
    return ContentType::fromFilenameExtension(info.suffix());
}

FilePtr fileFromInfo(const QFileInfo& info, const FilePtr& parent) {
    // A dangling link still names an entry; anything else that is gone gives none.
    if (!info.exists() && !info.isSymLink())
        return nullptr;
    const bool isDirectory = info.isDir();
    std::optional<qint64> size;
    if (!isDirectory && info.exists())
        size = info.size();
    QString path = FileUrl::standardizedPath(info.filePath());
    if (path.isEmpty())
        path = QStringLiteral("/");
    QString name = path == u"/" ? QStringLiteral("/") : info.fileName();
    auto file =
        File::make(std::move(name), std::move(path), isDirectory, size, contentTypeOf(info));
    file->setParent(parent);
    return file;
}

} // namespace

bool isPathInside(const QString& path, const QString& folder) {
    const QStringList p = componentsForContainment(path);
    const QStringList f = componentsForContainment(folder);
    return f.size() < p.size() && startsWithComponents(p, f);
}

bool isPathInsideOrSame(const QString& path, const QString& folder) {
    const QStringList p = componentsForContainment(path);
    const QStringList f = componentsForContainment(folder);
    return f.size() <= p.size() && startsWithComponents(p, f);
}

FilePtr makeFile(const QUrl& url, const FilePtr& parent) {
    if (!url.isLocalFile())
        return nullptr;
    return fileFromInfo(QFileInfo(FileUrl::path(url)), parent);
}

FileList listDirectory(const QUrl& folderUrl, const FilePtr& parent) {
    FileList out;
    if (!folderUrl.isLocalFile())
        return out;
    QDirIterator it(FileUrl::path(folderUrl),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName().startsWith(u'.'))
            continue;
        if (FilePtr file = fileFromInfo(info, parent))
            out << file;
    }
    return out;
}

FileList filterFilesByPrefix(const FileList& files, const QString& prefix) {
    if (prefix.isEmpty())
        return files;
    FileList out;
    for (const FilePtr& file : files) {
        const QString name = FileUrl::path(file->url()).section(u'/', -1);
        if (name.toLower().startsWith(prefix))
            out << file;
    }
    return out;
}

FileList filesForTypedPathNow(const QString& text) {
    const QString expanded = expandTilde(text);
    const QUrl url = FileUrl::fromPathText(expanded);
    const QString path = FileUrl::path(url);
    const QFileInfo info(path);
    if (info.exists()) {
        if (info.isDir())
            return listDirectory(url);
        if (FilePtr file = makeFile(url))
            return {file};
        return {};
    }
    // Not there: list the parent and keep the entries the last component begins.
    QString trimmed = expanded;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QString parent = slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
    const QString prefix = slash < 0 ? trimmed.toLower() : trimmed.mid(slash + 1).toLower();
    if (!QFileInfo::exists(parent))
        return {};
    return filterFilesByPrefix(listDirectory(FileUrl::fromPathText(parent)), prefix);
}

QCoro::Task<FileList> filesForTypedPath(QString text) {
    // A named future: GCC 12 mishandles the temporaries of "co_return co_await <temporary>"
    // and frees the caller's string twice.
    QFuture<FileList> listing = QtConcurrent::run([text] { return filesForTypedPathNow(text); });
    FileList files = co_await listing;
    co_return files;
}

std::optional<QString> parentFolderPath(const QString& text) {
    if (!text.startsWith(u'/') && !text.startsWith(u'~'))
        return std::nullopt;
    QString expanded = expandTilde(text);
    if (expanded == u"/")
        return std::nullopt;
    if (expanded.endsWith(u'/'))
        expanded.chop(1);
    const qsizetype slash = expanded.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    if (slash == 0)
        return QStringLiteral("/");
    return abbreviateHome(expanded.left(slash) + u'/');
}

QString abbreviateHome(const QString& path) {
    const QString& home = homeDirectoryPath();
    if (!path.startsWith(home))
        return path;
    // A folder whose name merely begins with the home folder's name is not inside it.
    if (path.size() > home.size() && path.at(home.size()) != u'/')
        return path;
    return u'~' + path.mid(home.size());
}

std::optional<Error> copyToClipboard(const File& file) {
    Pasteboard::clearContents();
    if (!Pasteboard::writeFileUrls({file.url()}))
        return Error{QStringLiteral("ClipboardError"), 2,
                     QStringLiteral("Failed to write to clipboard.")};
    return std::nullopt;
}

const RelativeDateFormatter& relativeDateFormatter() {
    static const RelativeDateFormatter formatter = [] {
        RelativeDateFormatter f;
        f.unitsStyle = RelativeDateFormatter::UnitsStyle::Abbreviated;
        return f;
    }();
    return formatter;
}

namespace {
FileSearchService*& fileSearchServiceOverride() {
    static FileSearchService* service = nullptr;
    return service;
}
} // namespace

FileSearchService& fileSearchService() {
    FileSearchService* service = fileSearchServiceOverride();
    return service ? *service : FileSearchService::shared();
}

void setFileSearchService(FileSearchService* service) {
    fileSearchServiceOverride() = service;
}
