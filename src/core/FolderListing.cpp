#include "core/FolderListing.h"

#include "core/ListingPool.h"
#include "core/PathHelpers.h"

#include "platform/FileUrl.h"

#include <QFileInfo>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

std::optional<ContentType> contentTypeOf(const QString& fileName, bool isDirectory) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    if (isDirectory)
        return suffix == u"app" ? ContentType::applicationBundle() : ContentType::folder();
    if (auto type = ContentType::forFileName(fileName))
        return type;
    return ContentType::fromFilenameExtension(suffix);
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
    auto file = File::make(std::move(name), std::move(path), isDirectory, size,
                           contentTypeOf(info.fileName(), isDirectory));
    file->setParent(parent);
    return file;
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// The names of a folder's visible entries ("." starts hidden ones), in the order the
// file system gives them; what was read so far once `cancelled` says so.
std::vector<QByteArray> visibleNames(DIR* dir, const std::function<bool()>& cancelled) {
    std::vector<QByteArray> names;
    int sinceCheck = 0;
    while (const dirent* entry = readdir(dir)) {
        if (++sinceCheck == 512) {
            sinceCheck = 0;
            if (cancelled())
                break;
        }
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    return names;
}

// Entries of one listed folder, from their names.
struct EntryMaker {
    int dirFd;
    QString prefix; // the folder's path and "/"
    FilePtr parent;

    FilePtr make(const QByteArray& raw) const {
        // A name that is not valid UTF-8 cannot be named again through a QString: it is
        // left out, as the index does.
        QString name = QString::fromUtf8(raw);
        if (!isAscii(raw) && name.toUtf8() != raw)
            return nullptr;
        struct stat st;
        bool exists = true;
        if (fstatat(dirFd, raw.constData(), &st, 0) != 0) {
            // A dangling link still names an entry; anything else that is gone gives none.
            if (fstatat(dirFd, raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return nullptr;
            exists = false;
        }
        const bool isDirectory = exists && S_ISDIR(st.st_mode);
        std::optional<qint64> size;
        if (!isDirectory && exists)
            size = qint64(st.st_size);
        std::optional<ContentType> type = contentTypeOf(name, isDirectory);
        auto file = File::make(name, prefix + name, isDirectory, size, std::move(type));
        file->setParent(parent);
        return file;
    }
};

} // namespace

FilePtr makeFile(const QUrl& url, const FilePtr& parent) {
    if (!url.isLocalFile())
        return nullptr;
    return fileFromInfo(QFileInfo(FileUrl::path(url)), parent);
}

FileList listDirectory(const QUrl& folderUrl, const FilePtr& parent) {
    if (!folderUrl.isLocalFile())
        return {};
    return listFolder(FileUrl::path(folderUrl), parent, [] { return false; });
}

FileList listFolder(const QString& folderPath, const FilePtr& parent,
                    const std::function<bool()>& cancelled,
                    const std::function<void(const FileList&)>& firstEntries,
                    qsizetype firstCount) {
    DIR* dir = opendir(QFile::encodeName(folderPath).constData());
    if (!dir)
        return {};
    const std::vector<QByteArray> names = visibleNames(dir, cancelled);
    QString prefix = FileUrl::standardizedPath(folderPath);
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    const EntryMaker maker{dirfd(dir), prefix, parent};

    // A stat per name is most of the time a long folder takes: slices of names are made
    // into entries by this thread and by listing threads that are idle (never waited
    // for: a busy pool leaves the work here).
    constexpr size_t kSlice = 2048;
    const size_t first = std::min(names.size(), firstCount > 0 ? size_t(firstCount) : kSlice);
    const size_t slices = 1 + (names.size() - first + kSlice - 1) / kSlice;
    std::vector<FileList> made(slices);
    const auto makeSlice = [&](size_t slice) {
        const size_t begin = slice == 0 ? 0 : first + (slice - 1) * kSlice;
        const size_t end = slice == 0 ? first : std::min(names.size(), begin + kSlice);
        for (size_t i = begin; i < end; ++i)
            if (FilePtr file = maker.make(names[i]))
                made[slice] << std::move(file);
    };
    makeSlice(0);
    if (firstEntries && firstCount > 0 && !cancelled())
        firstEntries(made[0]);
    shareWork(
        slices - 1, [&](size_t slice) { makeSlice(slice + 1); }, cancelled);
    closedir(dir);

    FileList out;
    out.reserve(qsizetype(names.size()));
    for (FileList& slice : made)
        out.append(std::move(slice));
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
    const std::optional<QString> typed = expandTypedTilde(text);
    if (!typed)
        return {};
    const QString& expanded = *typed;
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
