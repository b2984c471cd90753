/*
 * Maps identifiers, file-name extensions and MIME types to shared, immutable type nodes held in
 * one process-wide registry. The registry is seeded once from a fixed table and then grows with
 * dynamic nodes, made on first demand from the desktop's MIME database. Because the registry keeps
 * whichever node reached an identifier first, concurrent callers end up sharing one node. File
 * names go first to the table's extensions, then to a prebuilt glob index that answers plain
 * suffix cases without the database, and only then to the database itself. Conformance walks
 * parent identifiers breadth-first, resolving each through the registry.
 */
#include "platform/ContentType.h"

#include <QMimeDatabase>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>

// A node never changes once it is in the registry. Parents are identifiers, resolved through the
// registry on each walk; mimeType stays empty for abstract rows such as "public.item", which list
// no MIME type.
struct ContentType::Node {
    QString identifier;
    QStringList parents;
    QString description;
    QString mimeType;
    bool dynamic = false;
};

namespace {

// One table row. Every MIME type and extension listed maps back to this row's identifier; if two
// rows claimed the same key, the later row's hash insert would win.
struct Entry {
    const char* identifier;
    std::initializer_list<const char*> parents;
    const char* description;
    std::initializer_list<const char*> mimeTypes;  // the first is the preferred one
    std::initializer_list<const char*> extensions; // lower case, without the dot
};

// clang-format off
const Entry kTable[] = {
    {"public.item", {}, "Item", {}, {}},
    {"public.content", {"public.item"}, "Content", {}, {}},
    {"public.composite-content", {"public.content"}, "Composite content", {}, {}},
    {"public.data", {"public.item"}, "Data", {"application/octet-stream"}, {}},
    {"public.directory", {"public.item"}, "Directory", {}, {}},
    {"public.folder", {"public.directory"}, "Folder", {"inode/directory"}, {}},
    {"public.volume", {"public.folder"}, "Volume", {}, {}},
    {"com.apple.package", {"public.directory"}, "Package", {}, {}},
    {"public.executable", {"public.item"}, "Executable", {}, {}},
    {"com.apple.application", {"public.executable"}, "Application",
     {"application/x-desktop", "application/vnd.appimage", "application/x-iso9660-appimage"},
     {"desktop", "appimage"}},
    {"com.apple.application-bundle", {"com.apple.application", "com.apple.package"},
     "Application", {}, {"app"}},
    {"public.unix-executable", {"public.data", "public.executable"}, "Unix executable",
     {"application/x-executable", "application/x-pie-executable", "application/x-sharedlib"}, {}},

    {"public.text", {"public.data", "public.content"}, "Text", {}, {}},
    {"public.plain-text", {"public.text"}, "Plain text", {"text/plain"}, {"txt", "text"}},
    {"public.utf8-plain-text", {"public.plain-text"}, "Unicode text", {}, {}},
    {"public.source-code", {"public.plain-text"}, "Source code", {}, {}},
    {"public.script", {"public.source-code"}, "Script", {}, {}},
    {"public.c-source", {"public.source-code"}, "C source", {"text/x-csrc"}, {"c"}},
    {"public.c-header", {"public.source-code"}, "C header", {"text/x-chdr"}, {"h"}},
    {"public.c-plus-plus-source", {"public.source-code"}, "C++ source", {"text/x-c++src"},
     {"cpp", "cc", "cxx"}},
    {"public.c-plus-plus-header", {"public.source-code"}, "C++ header", {"text/x-c++hdr"},
     {"hpp", "hh", "hxx"}},
    {"public.swift-source", {"public.source-code"}, "Swift source", {"text/x-swift"}, {"swift"}},
    {"public.python-script", {"public.script"}, "Python script",
     {"text/x-python3", "text/x-python"}, {"py"}},
    {"public.shell-script", {"public.script"}, "Shell script", {"application/x-shellscript"},
     {"sh", "bash"}},
    {"com.netscape.javascript-source", {"public.script"}, "JavaScript",
     {"application/javascript", "text/javascript"}, {"js", "mjs"}},
    {"public.json", {"public.text"}, "JSON", {"application/json"}, {"json"}},
    {"public.html", {"public.text"}, "HTML text", {"text/html"}, {"html", "htm"}},
    {"public.xml", {"public.text"}, "XML text", {"application/xml", "text/xml"}, {"xml"}},
    {"public.rtf", {"public.text"}, "Rich text", {"text/rtf", "application/rtf"}, {"rtf"}},
    {"public.comma-separated-values-text", {"public.text"}, "CSV text", {"text/csv"}, {"csv"}},
    {"net.daringfireball.markdown", {"public.plain-text"}, "Markdown text", {"text/markdown"},
     {"md", "markdown"}},

    {"public.image", {"public.data", "public.content"}, "Image", {}, {}},
    {"public.png", {"public.image"}, "PNG image", {"image/png"}, {"png"}},
    {"public.jpeg", {"public.image"}, "JPEG image", {"image/jpeg"}, {"jpg", "jpeg"}},
    {"com.compuserve.gif", {"public.image"}, "GIF image", {"image/gif"}, {"gif"}},
    {"public.tiff", {"public.image"}, "TIFF image", {"image/tiff"}, {"tif", "tiff"}},
    {"com.microsoft.bmp", {"public.image"}, "BMP image", {"image/bmp"}, {"bmp"}},
    {"com.microsoft.ico", {"public.image"}, "Windows icon", {"image/vnd.microsoft.icon"},
     {"ico"}},
    {"public.heic", {"public.image"}, "HEIC image", {"image/heic"}, {"heic"}},
    {"org.webmproject.webp", {"public.image"}, "WebP image", {"image/webp"}, {"webp"}},
    {"public.svg-image", {"public.image"}, "SVG image", {"image/svg+xml"}, {"svg"}},

    {"public.audiovisual-content", {"public.data", "public.content"}, "Audiovisual content", {},
     {}},
    {"public.audio", {"public.audiovisual-content"}, "Audio", {}, {}},
    {"public.mp3", {"public.audio"}, "MP3 audio", {"audio/mpeg"}, {"mp3"}},
    {"com.microsoft.waveform-audio", {"public.audio"}, "Waveform audio",
     {"audio/x-wav", "audio/wav"}, {"wav"}},
    {"org.xiph.flac", {"public.audio"}, "FLAC audio", {"audio/flac"}, {"flac"}},
    {"public.aiff-audio", {"public.audio"}, "AIFF audio", {"audio/x-aiff"}, {"aif", "aiff"}},
    {"public.mpeg-4-audio", {"public.audio"}, "MPEG-4 audio", {"audio/mp4"}, {"m4a"}},
    {"org.xiph.ogg-audio", {"public.audio"}, "Ogg audio", {"audio/x-vorbis+ogg", "audio/ogg"},
     {"ogg", "oga"}},
    {"public.movie", {"public.audiovisual-content"}, "Movie", {}, {}},
    {"public.video", {"public.movie"}, "Video", {}, {}},
    {"public.mpeg-4", {"public.movie"}, "MPEG-4 movie", {"video/mp4"}, {"mp4", "m4v"}},
    {"com.apple.quicktime-movie", {"public.movie"}, "QuickTime movie", {"video/quicktime"},
     {"mov"}},
    {"public.avi", {"public.movie"}, "AVI movie", {"video/x-msvideo"}, {"avi"}},
    {"org.matroska.mkv", {"public.movie"}, "Matroska video", {"video/x-matroska"}, {"mkv"}},
    {"org.webmproject.webm", {"public.movie"}, "WebM video", {"video/webm"}, {"webm"}},

    {"com.adobe.pdf", {"public.data", "public.composite-content"}, "PDF document",
     {"application/pdf"}, {"pdf"}},
    {"public.archive", {"public.data"}, "Archive", {}, {}},
    {"public.zip-archive", {"public.archive"}, "ZIP archive", {"application/zip"}, {"zip"}},
    {"org.gnu.gnu-zip-archive", {"public.archive"}, "Gzip archive", {"application/gzip"},
     {"gz"}},
    {"public.tar-archive", {"public.archive"}, "Tar archive", {"application/x-tar"}, {"tar"}},
    {"public.bzip2-archive", {"public.archive"}, "Bzip2 archive", {"application/x-bzip2"},
     {"bz2"}},
    {"org.tukaani.xz-archive", {"public.archive"}, "XZ archive", {"application/x-xz"}, {"xz"}},
    {"org.7-zip.7-zip-archive", {"public.archive"}, "7-Zip archive",
     {"application/x-7z-compressed"}, {"7z"}},
    {"com.rarlab.rar-archive", {"public.archive"}, "RAR archive",
     {"application/vnd.rar", "application/x-rar"}, {"rar"}},
    {"public.spreadsheet", {"public.content"}, "Spreadsheet", {}, {}},
    {"com.microsoft.excel.xls", {"public.data", "public.spreadsheet"}, "Excel workbook",
     {"application/vnd.ms-excel"}, {"xls"}},
    {"org.openxmlformats.spreadsheetml.sheet", {"public.data", "public.spreadsheet"},
     "Excel workbook", {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
     {"xlsx"}},
    {"org.oasis-open.opendocument.spreadsheet", {"public.data", "public.spreadsheet"},
     "OpenDocument spreadsheet", {"application/vnd.oasis.opendocument.spreadsheet"}, {"ods"}},
    {"public.presentation", {"public.composite-content"}, "Presentation", {}, {}},
    {"com.microsoft.powerpoint.ppt", {"public.data", "public.presentation"},
     "PowerPoint presentation", {"application/vnd.ms-powerpoint"}, {"ppt"}},
    {"org.openxmlformats.presentationml.presentation", {"public.data", "public.presentation"},
     "PowerPoint presentation",
     {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}, {"pptx"}},
    {"org.oasis-open.opendocument.presentation", {"public.data", "public.presentation"},
     "OpenDocument presentation", {"application/vnd.oasis.opendocument.presentation"}, {"odp"}},
    {"com.microsoft.word.doc", {"public.data", "public.composite-content"}, "Word document",
     {"application/msword"}, {"doc"}},
    {"org.openxmlformats.wordprocessingml.document", {"public.data", "public.composite-content"},
     "Word document",
     {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}, {"docx"}},
    {"org.oasis-open.opendocument.text", {"public.data", "public.composite-content"},
     "OpenDocument text", {"application/vnd.oasis.opendocument.text"}, {"odt"}},
    {"public.font", {"public.data"}, "Font", {}, {}},
    {"public.truetype-ttf-font", {"public.font"}, "TrueType font", {"font/ttf"}, {"ttf"}},
    {"public.opentype-font", {"public.font"}, "OpenType font", {"font/otf"}, {"otf"}},
    {"org.w3.woff", {"public.font"}, "Web font", {"font/woff", "font/woff2"}, {"woff", "woff2"}},
    {"public.3d-content", {"public.content"}, "3D content", {}, {}},
    {"public.database", {"public.data"}, "Database", {}, {}},
    {"org.sqlite.sqlite3", {"public.database"}, "SQLite database",
     {"application/vnd.sqlite3", "application/x-sqlite3"}, {"sqlite", "sqlite3", "db"}},
    // Not content: the file-kind icons tell an e-mail apart from a document.
    {"public.email-message", {"public.data"}, "E-mail message",
     {"message/rfc822"}, {"eml"}},
    {"org.idpf.epub-container", {"public.zip-archive", "public.composite-content"},
     "EPUB document", {"application/epub+zip"}, {"epub"}},
};
// clang-format on

// Where a MIME type the table does not know lands by its top-level media type.
QString categoryForMedia(const QString& mime) {
    // Only the part before the first slash counts, and a string with no slash is taken whole. So
    // "model/x" lands on public.3d-content, while "application/x" or "bogus" land on public.data.
    const QString media = mime.section(u'/', 0, 0);
    if (media == u"text")
        return QStringLiteral("public.text");
    if (media == u"image")
        return QStringLiteral("public.image");
    if (media == u"audio")
        return QStringLiteral("public.audio");
    if (media == u"video")
        return QStringLiteral("public.movie");
    if (media == u"font")
        return QStringLiteral("public.font");
    if (media == u"model")
        return QStringLiteral("public.3d-content");
    return QStringLiteral("public.data");
}

// Process-wide singleton whose static local is initialised once, even under concurrent first
// calls. Every lookup returns a null pointer when nothing matches.
class Registry {
public:
    static Registry& instance() {
        static Registry registry;
        return registry;
    }

    std::shared_ptr<const ContentType::Node> find(const QString& identifier) {
        QReadLocker lock(&m_lock);
        return m_nodes.value(identifier);
    }

    // Two hash steps: extension to identifier, then identifier to node. The extension key is
    // matched case-sensitively against the table's lower-case keys, so callers lower-case it
    // first.
    std::shared_ptr<const ContentType::Node> byExtension(const QString& extension) {
        QReadLocker lock(&m_lock);
        return m_nodes.value(m_byExtension.value(extension));
    }

    std::shared_ptr<const ContentType::Node> byMime(const QString& mime) {
        QReadLocker lock(&m_lock);
        return m_nodes.value(m_byMime.value(mime));
    }

    // First writer wins. If another thread stored this identifier between a caller's failed lookup
    // and this call, that node is returned and the new one is dropped, so every holder shares one
    // node per identifier.
    std::shared_ptr<const ContentType::Node> add(ContentType::Node node) {
        QWriteLocker lock(&m_lock);
        auto& slot = m_nodes[node.identifier];
        if (!slot)
            slot = std::make_shared<const ContentType::Node>(std::move(node));
        return slot;
    }

    QMimeDatabase& mimeDatabase() { return m_mimeDatabase; }

private:
    // Runs once during static initialisation, before any reader exists, so it takes no lock. The
    // first listed MIME type becomes the preferred one, while every listed type and extension is
    // indexed to the row.
    Registry() {
        for (const Entry& e : kTable) {
            auto node = std::make_shared<ContentType::Node>();
            node->identifier = QString::fromLatin1(e.identifier);
            for (const char* p : e.parents)
                node->parents << QString::fromLatin1(p);
            node->description = QString::fromLatin1(e.description);
            for (const char* m : e.mimeTypes) {
                if (node->mimeType.isEmpty())
                    node->mimeType = QString::fromLatin1(m);
                m_byMime.insert(QString::fromLatin1(m), node->identifier);
            }
            for (const char* x : e.extensions)
                m_byExtension.insert(QString::fromLatin1(x), node->identifier);
            m_nodes.insert(node->identifier, node);
        }
    }

    // Listing threads look types up for every entry at once: readers do not wait
    // for each other.
    QReadWriteLock m_lock;
    QHash<QString, std::shared_ptr<const ContentType::Node>> m_nodes;
    QHash<QString, QString> m_byExtension;
    QHash<QString, QString> m_byMime;
    QMimeDatabase m_mimeDatabase; // thread-safe
};

// The MIME database's file-name globs, answered without it where the answer is plain.
// The database compiles its wildcard patterns afresh at each lookup (Qt 6.4), some 30 us
// per name: too slow for folders of 100,000 entries. Plain cases here are a single type
// for the longest matching "*.ext", or no match at all; literal names, wildcard patterns
// that match and extensions that several types claim go to the database, which decides
// by weights this table does not keep.
class FileNameGlobs {
public:
    enum class Outcome { type, none, askDatabase };
    struct Answer {
        Outcome outcome;
        QString mimeType;
    };

    static const FileNameGlobs& instance() {
        static const FileNameGlobs globs;
        return globs;
    }

    // Everything is lower-cased, so matching ignores case. Literal names are checked first, then
    // wildcard patterns, then extensions. Extensions are tried from the first dot onward, so the
    // longest suffix wins: "a.tar.gz" tries "tar.gz" before "gz".
    Answer lookup(const QString& fileName) const {
        const QString lower = fileName.toLower();
        if (m_literals.contains(lower))
            return {Outcome::askDatabase, {}};
        for (const Wildcard& w : m_wildcards) {
            // Cheap substring checks on each pattern's literal parts rule most patterns out before
            // the regular expression runs.
            const bool candidate = std::all_of(w.segments.begin(), w.segments.end(),
                                               [&](const QString& s) { return lower.contains(s); });
            if (candidate && w.pattern.match(lower).hasMatch())
                return {Outcome::askDatabase, {}};
        }
        for (qsizetype dot = lower.indexOf(u'.'); dot >= 0; dot = lower.indexOf(u'.', dot + 1)) {
            const auto found = m_extensions.constFind(lower.mid(dot + 1));
            if (found == m_extensions.constEnd())
                continue;
            // When several MIME types claim the extension, only the database's weights can pick
            // one.
            if (found->size() != 1)
                return {Outcome::askDatabase, {}};
            return {Outcome::type, found->first()};
        }
        return {Outcome::none, {}};
    }

private:
    struct Wildcard {
        QStringList segments; // literal parts every match contains
        QRegularExpression pattern;
    };

    // Each glob is sorted into one of three kinds. "*.tar.gz" goes to the extension table under
    // "tar.gz"; a glob with no wildcard, such as "makefile", becomes a literal; anything else,
    // such as "readme*" with literal part "readme", becomes a wildcard.
    FileNameGlobs() {
        static const QRegularExpression wild(QStringLiteral("[*?\\[]"));
        static const QRegularExpression token(QStringLiteral("\\*|\\?|\\[[^\\]]*\\]"));
        for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
            for (const QString& glob : type.globPatterns()) {
                const QString lower = glob.toLower();
                if (lower.startsWith(u"*.") && !lower.mid(2).contains(wild)) {
                    QStringList& types = m_extensions[lower.mid(2)];
                    // Lower-casing can turn two globs of one type into the same key; the check
                    // counts that type once, so it does not look like an extension several types
                    // claim.
                    if (!types.contains(type.name()))
                        types << type.name();
                } else if (!lower.contains(wild)) {
                    m_literals.insert(lower);
                } else {
                    Wildcard w;
                    for (const QString& part : lower.split(token, Qt::SkipEmptyParts))
                        w.segments << part;
                    w.pattern =
                        QRegularExpression(QRegularExpression::wildcardToRegularExpression(lower),
                                           QRegularExpression::DontCaptureOption);
                    // Compiles the pattern now, in the one-time constructor, rather than at its
                    // first match during a listing.
                    w.pattern.optimize();
                    m_wildcards << std::move(w);
                }
            }
        }
    }

    QHash<QString, QStringList> m_extensions; // lower-cased, without "*."
    QSet<QString> m_literals;
    QList<Wildcard> m_wildcards;
};

// The database's first type for a file name, through the quick table where it can.
std::optional<QString> mimeTypeForFileName(const QString& fileName) {
    // A "type" answer skips the database entirely. An askDatabase answer takes the database's
    // first type, and a default type counts as no match.
    const FileNameGlobs::Answer answer = FileNameGlobs::instance().lookup(fileName);
    if (answer.outcome == FileNameGlobs::Outcome::type)
        return answer.mimeType;
    if (answer.outcome == FileNameGlobs::Outcome::none)
        return std::nullopt;
    const QList<QMimeType> types =
        Registry::instance().mimeDatabase().mimeTypesForFileName(fileName);
    if (types.isEmpty() || types.first().isDefault())
        return std::nullopt;
    return types.first().name();
}

// Prefixes of dynamic identifiers; fromIdentifier strips them to rebuild the node in a fresh
// registry.
const QString kDynMime = QStringLiteral("dyn.mime.");
const QString kDynExt = QStringLiteral("dyn.ext.");

// Tries, in order: the table's MIME index, a dynamic node made earlier under this exact name, the
// database's canonical name and its aliases against the table, and finally a new dynamic node. For
// "application/x-foo", unknown to the database, the result is "dyn.mime.application/x-foo",
// described as "Document", with parent public.data.
std::shared_ptr<const ContentType::Node> nodeForMime(const QString& name) {
    Registry& registry = Registry::instance();
    if (auto node = registry.byMime(name))
        return node;
    if (auto node = registry.find(kDynMime + name)) // made before
        return node;
    const QMimeType mime = registry.mimeDatabase().mimeTypeForName(name);
    if (mime.isValid()) {
        if (auto node = registry.byMime(mime.name())) // an alias of a known type
            return node;
        for (const QString& alias : mime.aliases())
            if (auto node = registry.byMime(alias))
                return node;
    }
    ContentType::Node node;
    // The canonical name is used when the database knows the type. An alias therefore builds the
    // same identifier as its canonical name, and add returns the node already stored under it.
    node.identifier = kDynMime + (mime.isValid() ? mime.name() : name);
    node.mimeType = mime.isValid() ? mime.name() : name;
    node.description =
        mime.isValid() && !mime.comment().isEmpty() ? mime.comment() : QStringLiteral("Document");
    node.dynamic = true;
    // Every ancestor the table knows becomes a parent, each once, in the order allAncestors gives
    // them.
    if (mime.isValid()) {
        for (const QString& ancestor : mime.allAncestors())
            if (auto known = registry.byMime(ancestor);
                known && !node.parents.contains(known->identifier))
                node.parents << known->identifier;
    }
    // Without a known ancestor, the node's parent is a table category chosen by media type, so its
    // tree always reaches a table type.
    if (node.parents.isEmpty())
        node.parents << categoryForMedia(node.mimeType);
    return registry.add(std::move(node));
}

// The table is consulted with the lower-cased extension, and the database with a made-up file
// name. As a last resort the node is "dyn.ext." plus the lower-cased extension under public.data;
// for example, "XYZ" unknown everywhere becomes "dyn.ext.xyz".
std::shared_ptr<const ContentType::Node> nodeForExtension(const QString& extension) {
    Registry& registry = Registry::instance();
    const QString lower = extension.toLower();
    if (auto node = registry.byExtension(lower))
        return node;
    if (const auto mime = mimeTypeForFileName(QStringLiteral("file.") + extension))
        return nodeForMime(*mime);
    ContentType::Node node;
    node.identifier = kDynExt + lower;
    node.parents << QStringLiteral("public.data");
    node.description = QStringLiteral("Document");
    node.dynamic = true;
    return registry.add(std::move(node));
}

} // namespace

// Rebuilds dynamic types from their identifiers; a bare prefix with nothing after it gives none.
// The result may carry another identifier: "dyn.mime.text/plain" resolves to public.plain-text
// through the table's MIME index.
std::optional<ContentType> ContentType::fromIdentifier(const QString& identifier) {
    if (auto node = Registry::instance().find(identifier))
        return ContentType(node);
    if (identifier.startsWith(kDynMime) && identifier.size() > kDynMime.size())
        return ContentType(nodeForMime(identifier.mid(kDynMime.size())));
    if (identifier.startsWith(kDynExt) && identifier.size() > kDynExt.size())
        return ContentType(nodeForExtension(identifier.mid(kDynExt.size())));
    return std::nullopt;
}

std::optional<ContentType> ContentType::fromFilenameExtension(const QString& extension,
                                                              const ContentType& base) {
    // A slash would turn the made-up "file.<extension>" name into a path.
    if (extension.isEmpty() || extension.contains(u'/'))
        return std::nullopt;
    ContentType type(nodeForExtension(extension));
    if (!type.conforms(base))
        return std::nullopt;
    return type;
}

std::optional<ContentType> ContentType::fromFilenameExtension(const QString& extension) {
    return fromFilenameExtension(extension, data());
}

std::optional<ContentType> ContentType::fromMimeType(const QString& mimeType,
                                                     const ContentType& base) {
    // Parameters are dropped and case is folded: "Text/HTML; charset=utf-8" becomes "text/html"
    // and resolves to public.html. "text/", "/html", "a/b/c" and "text/x y" are all rejected
    // below.
    const QString trimmed = mimeType.section(u';', 0, 0).trimmed().toLower();
    const qsizetype slash = trimmed.indexOf(u'/');
    if (slash <= 0 || slash == trimmed.size() - 1 || trimmed.indexOf(u'/', slash + 1) >= 0 ||
        trimmed.contains(u' '))
        return std::nullopt;
    ContentType type(nodeForMime(trimmed));
    if (!type.conforms(base))
        return std::nullopt;
    return type;
}

std::optional<ContentType> ContentType::fromMimeType(const QString& mimeType) {
    return fromMimeType(mimeType, data());
}

// Only the last extension is tried against the table, so "a.tar.gz" yields the table's gzip type
// before the glob index could see "tar.gz". A leading dot (".bashrc") or a trailing dot skips the
// table and goes to the globs.
std::optional<ContentType> ContentType::forFileName(const QString& fileName) {
    Registry& registry = Registry::instance();
    // The table's extensions first: cheap, and the common case.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot > 0 && dot < fileName.size() - 1)
        if (auto node = registry.byExtension(fileName.mid(dot + 1).toLower()))
            return ContentType(node);
    if (const auto mime = mimeTypeForFileName(fileName))
        return ContentType(nodeForMime(*mime));
    return std::nullopt;
}

// Every identifier passed here by the accessors below is a table row, so the node they get is
// never null.
ContentType ContentType::known(const char* identifier) {
    return ContentType(Registry::instance().find(QString::fromLatin1(identifier)));
}

ContentType ContentType::item() {
    return known("public.item");
}
ContentType ContentType::content() {
    return known("public.content");
}
ContentType ContentType::data() {
    return known("public.data");
}
ContentType ContentType::directory() {
    return known("public.directory");
}
ContentType ContentType::folder() {
    return known("public.folder");
}
ContentType ContentType::package() {
    return known("com.apple.package");
}
ContentType ContentType::applicationBundle() {
    return known("com.apple.application-bundle");
}
ContentType ContentType::text() {
    return known("public.text");
}
ContentType ContentType::plainText() {
    return known("public.plain-text");
}
ContentType ContentType::sourceCode() {
    return known("public.source-code");
}
ContentType ContentType::json() {
    return known("public.json");
}
ContentType ContentType::html() {
    return known("public.html");
}
ContentType ContentType::xml() {
    return known("public.xml");
}
ContentType ContentType::image() {
    return known("public.image");
}
ContentType ContentType::svg() {
    return known("public.svg-image");
}
ContentType ContentType::audio() {
    return known("public.audio");
}
ContentType ContentType::movie() {
    return known("public.movie");
}
ContentType ContentType::application() {
    return known("com.apple.application");
}
ContentType ContentType::pdf() {
    return known("com.adobe.pdf");
}
ContentType ContentType::archive() {
    return known("public.archive");
}
ContentType ContentType::spreadsheet() {
    return known("public.spreadsheet");
}
ContentType ContentType::presentation() {
    return known("public.presentation");
}
ContentType ContentType::font() {
    return known("public.font");
}
ContentType ContentType::threeDContent() {
    return known("public.3d-content");
}
ContentType ContentType::database() {
    return known("public.database");
}
ContentType ContentType::emailMessage() {
    return known("public.email-message");
}

QString ContentType::identifier() const {
    return m_node->identifier;
}
QString ContentType::description() const {
    return m_node->description;
}
QString ContentType::preferredMimeType() const {
    return m_node->mimeType;
}
bool ContentType::isDynamic() const {
    return m_node->dynamic;
}

// Breadth-first walk that lists each identifier once. For public.plain-text it yields plain-text,
// text, data, content, item; item is reached twice but listed once. Parents missing from the
// registry are skipped.
QStringList ContentType::tree() const {
    QStringList out{m_node->identifier};
    QSet<QString> seen{m_node->identifier};
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto node = i == 0 ? m_node : Registry::instance().find(out[i]);
        if (!node)
            continue;
        for (const QString& parent : node->parents)
            if (!seen.contains(parent)) {
                seen.insert(parent);
                out << parent;
            }
    }
    return out;
}

bool ContentType::conforms(const ContentType& other) const {
    return identifier() == other.identifier() || tree().contains(other.identifier());
}
