#include "core/PathHelpers.h"

#include "core/FileSearchService.h"
#include "core/ListingPool.h"

#include "platform/FileUrl.h"
#include "platform/Pasteboard.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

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

// The home folder of the user `name`, from the user database.
std::optional<QString> userHome(const QString& name) {
    const QByteArray encoded = QFile::encodeName(name);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc;
    while ((rc = ::getpwnam_r(encoded.constData(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
        return std::nullopt;
    return QFile::decodeName(found->pw_dir);
}

// "~name" and the rest after it ("" or "/..."), for a tilde followed by a user's name.
std::optional<std::pair<QString, QString>> namedTilde(const QString& text) {
    if (!text.startsWith(u'~') || text.size() == 1 || text.at(1) == u'/')
        return std::nullopt;
    const qsizetype slash = text.indexOf(u'/');
    return std::pair{text.left(slash), slash < 0 ? QString() : text.mid(slash)};
}

} // namespace

std::optional<QString> expandTypedTilde(const QString& text) {
    const auto named = namedTilde(text);
    if (!named)
        return expandTilde(text);
    const std::optional<QString> home = userHome(named->first.mid(1));
    if (!home)
        return std::nullopt;
    QString joined = *home + named->second;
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

std::optional<QString> parentFolderPath(const QString& text) {
    if (!text.startsWith(u'/') && !text.startsWith(u'~'))
        return std::nullopt;
    // Another user's folders climb by text alone (the UI thread looks no user up), up to
    // that user's home folder.
    if (const auto named = namedTilde(text)) {
        QString rest = named->second;
        while (rest.endsWith(u'/'))
            rest.chop(1);
        if (rest.isEmpty())
            return std::nullopt;
        return named->first + rest.left(rest.lastIndexOf(u'/') + 1);
    }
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
