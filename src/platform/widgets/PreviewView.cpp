#include "platform/widgets/PreviewView.h"

#include "platform/ByteCountFormatter.h"
#include "platform/FileUrl.h"
#include "platform/LendingPool.h"
#include "platform/NaturalOrder.h"
#include "platform/RegularFile.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

constexpr int kLargeIconSize = 128;
// Images are decoded no larger than this on either side.
constexpr int kLargestImageSide = 4096;
// A PDF's first page is drawn at twice its size in points (144 dpi): sharp on a
// high-density screen, and a fraction of a second to draw.
constexpr qreal kPdfPixelsPerPoint = 2;
// Images declaring more pixels than this are not decoded at all.
constexpr qint64 kLargestImagePixels = qint64(8192) * 8192;
constexpr int kImageAllocationLimitMb = 256;

// An image that fits itself into the space it gets, never enlarged.
class ImageLabel : public QLabel {
public:
    explicit ImageLabel(QImage image) : m_pixmap(QPixmap::fromImage(std::move(image))) {
        setAlignment(Qt::AlignCenter);
        setMinimumSize(1, 1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        rescale();
    }
    const QPixmap& original() const { return m_pixmap; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        rescale();
    }

private:
    void rescale() {
        const QSize bounds = m_pixmap.size().boundedTo(size());
        setPixmap(m_pixmap.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap m_pixmap;
};

// The threads that read previews: the preview's own, so that a read stuck on a hung
// mount pins one of them and never Qt's global pool, which the program's exit waits for.
// Two: one preview is wanted at a time, and a newer one must not queue behind a slow
// read; stuck reads lend it more. Never destroyed, for the same reason as the listing
// threads.
LendingPool& previewPool() {
    static auto* pool = new LendingPool(QStringLiteral("preview"), 2, 4);
    return *pool;
}

// The first page of a PDF as an image, drawn on the calling thread; none when the file is
// no PDF it can read.
std::optional<QImage> renderFirstPage(const QString& path, int* pageCount) {
    QFile file; // read by the document while it lives
    if (!RegularFile::open(file, path))
        return std::nullopt;
    QPdfDocument document;
    document.load(&file);
    if (document.error() != QPdfDocument::Error::None || document.pageCount() < 1)
        return std::nullopt;
    QSize size = (document.pagePointSize(0) * kPdfPixelsPerPoint).toSize();
    if (size.isEmpty())
        return std::nullopt;
    if (size.width() > kLargestImageSide || size.height() > kLargestImageSide)
        size.scale(kLargestImageSide, kLargestImageSide, Qt::KeepAspectRatio);
    const QImage drawn = document.render(0, size);
    if (drawn.isNull())
        return std::nullopt;
    // The page's own background is see-through: it is shown as paper, not on the pane.
    QImage page(drawn.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, drawn);
    *pageCount = document.pageCount();
    return page;
}

std::optional<QImage> readImage(const QString& path) {
    QFile file;
    if (!RegularFile::open(file, path))
        return std::nullopt;
    QImageReader reader(&file);
    reader.setAllocationLimit(kImageAllocationLimitMb);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    // Some decoders read the whole image before scaling it down: one that large takes
    // seconds, for a preview that shows a fraction of it.
    if (size.isValid() && qint64(size.width()) * size.height() > kLargestImagePixels)
        return std::nullopt;
    if (size.isValid() && (size.width() > kLargestImageSide || size.height() > kLargestImageSide))
        reader.setScaledSize(
            size.scaled(kLargestImageSide, kLargestImageSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The first part of a text file; none when it cannot be read or holds binary data.
std::optional<QString> readTextStart(const QString& path) {
    bool ok = false;
    const QByteArray bytes = RegularFile::readStart(path, PreviewView::kTextPreviewBytes, &ok);
    if (!ok || bytes.contains('\0'))
        return std::nullopt;
    // A stateful decoder keeps a character cut off at the end to itself.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

} // namespace

// Everything a preview needs from the disk, read on a worker thread: the UI thread never
// waits on a slow disk, a large image or a long folder.
struct PreviewView::Contents {
    struct Entry {
        QString name;
        QString iconName;
        QString genericIconName;
        bool isDir = false;
    };
    Kind kind = Kind::Facts;
    QString path;
    QImage image;
    QString text;
    QList<Entry> entries;
    QString iconName;
    QString genericIconName;
    QString comment;
    bool isDir = false;
    bool exists = false;
    qint64 size = 0;
    int pageCount = 0;
};

namespace {

PreviewView::Contents readPreview(const QString& path) {
    PreviewView::Contents read;
    read.path = path;
    const QFileInfo info(path);
    QMimeDatabase mimes;
    const QMimeType mime = path.isEmpty()
                               ? mimes.mimeTypeForName(QStringLiteral("application/octet-stream"))
                               : mimes.mimeTypeForFile(info);
    read.iconName = mime.iconName();
    read.genericIconName = mime.genericIconName();
    read.comment = mime.comment();
    read.isDir = !path.isEmpty() && info.isDir();
    read.exists = !path.isEmpty() && info.exists();
    read.size = info.size();

    if (read.isDir) {
        QDirIterator it(path,
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        if (it.hasNext() || info.isReadable()) {
            QStringList names;
            while (it.hasNext() && names.size() < PreviewView::kFolderPreviewEntries) {
                const QString name = it.nextFileInfo().fileName();
                if (!name.startsWith(u'.'))
                    names << name;
            }
            std::sort(names.begin(), names.end(), naturalLess);
            for (const QString& name : names) {
                const QFileInfo entry(QDir(path).filePath(name));
                const QMimeType entryMime =
                    mimes.mimeTypeForFile(entry, QMimeDatabase::MatchExtension);
                read.entries << PreviewView::Contents::Entry{
                    name, entryMime.iconName(), entryMime.genericIconName(), entry.isDir()};
            }
            read.kind = PreviewView::Kind::Folder;
            return read;
        }
    }

    // Only regular files are opened: a pipe or a device could block the reader forever.
    if (!path.isEmpty() && info.isFile() && info.isReadable()) {
        if (mime.inherits(QStringLiteral("application/pdf"))) {
            if (std::optional<QImage> page = renderFirstPage(path, &read.pageCount)) {
                read.image = std::move(*page);
                read.kind = PreviewView::Kind::Pdf;
            }
        } else if (mime.name().startsWith(QStringLiteral("image/"))) {
            if (std::optional<QImage> image = readImage(path)) {
                read.image = std::move(*image);
                read.kind = PreviewView::Kind::Image;
            }
        } else if (mime.inherits(QStringLiteral("text/plain"))) {
            if (std::optional<QString> text = readTextStart(path)) {
                read.text = std::move(*text);
                read.kind = PreviewView::Kind::Text;
            }
        }
    }
    return read;
}

QIcon iconFor(const QString& iconName, const QString& genericIconName, bool folder) {
    QIcon icon = QIcon::fromTheme(iconName, QIcon::fromTheme(genericIconName));
    if (icon.isNull())
        icon =
            QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    return icon;
}

} // namespace

void PreviewView::setStuckAfter(std::chrono::milliseconds after) {
    previewPool().setStuckAfter(after);
}

PreviewView::PreviewView(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
}

void PreviewView::setPreviewItem(const std::optional<PreviewItem>& item) {
    if (m_content) {
        m_layout->removeWidget(m_content);
        delete m_content;
        m_content = nullptr;
    }
    m_item = item;
    m_kind = Kind::None;
    // A result still on its way for an earlier item is dropped when it arrives.
    const quint64 generation = ++m_generation;
    m_latest->store(generation);
    if (!item)
        return;
    const QString path = item->url.isLocalFile() ? FileUrl::path(item->url) : QString();
    auto* watcher = new QFutureWatcher<Contents>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_content = makeContent(watcher->result());
        m_content->setFocusPolicy(Qt::NoFocus);
        for (QWidget* child : m_content->findChildren<QWidget*>())
            child->setFocusPolicy(Qt::NoFocus);
        m_layout->addWidget(m_content);
        emit contentChanged();
    });
    // A read still queued when a newer item comes is skipped.
    watcher->setFuture(
        QtConcurrent::run(&previewPool().pool(), [path, generation, latest = m_latest] {
            const LendingPool::Job job(previewPool());
            return generation == latest->load() ? readPreview(path) : Contents{};
        }));
}

QWidget* PreviewView::makeContent(const Contents& read) {
    switch (read.kind) {
    case Kind::Folder: {
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("previewEntries"));
        for (const Contents::Entry& entry : read.entries)
            list->addItem(new QListWidgetItem(
                iconFor(entry.iconName, entry.genericIconName, entry.isDir), entry.name));
        m_kind = Kind::Folder;
        return list;
    }
    case Kind::Pdf: {
        auto* page = new ImageLabel(read.image);
        page->setObjectName(QStringLiteral("previewPdf"));
        page->setAccessibleName(tr("Page 1 of %n", nullptr, read.pageCount));
        m_kind = Kind::Pdf;
        return page;
    }
    case Kind::Image: {
        auto* label = new ImageLabel(read.image);
        label->setObjectName(QStringLiteral("previewImage"));
        label->setAccessibleName(m_item ? m_item->title : QString());
        m_kind = Kind::Image;
        return label;
    }
    case Kind::Text: {
        auto* edit = new QPlainTextEdit;
        edit->setObjectName(QStringLiteral("previewText"));
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->setPlainText(read.text);
        m_kind = Kind::Text;
        return edit;
    }
    default:
        break;
    }

    // The facts: a large icon, the name, the kind and, when known, the size.
    auto* facts = new QWidget;
    auto* layout = new QVBoxLayout(facts);
    layout->addStretch();
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("previewIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(iconFor(read.iconName, read.genericIconName, read.isDir)
                        .pixmap(kLargeIconSize, kLargeIconSize));
    layout->addWidget(icon);
    auto addLine = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        return label;
    };
    QFont bold = font();
    bold.setBold(true);
    addLine(QStringLiteral("previewName"), m_item ? m_item->title : QString())->setFont(bold);
    addLine(QStringLiteral("previewKind"), read.isDir ? QStringLiteral("Folder") : read.comment);
    if (read.exists && !read.isDir)
        addLine(QStringLiteral("previewSize"), ByteCountFormatter::fileSize(read.size));
    layout->addStretch();
    m_kind = Kind::Facts;
    return facts;
}
