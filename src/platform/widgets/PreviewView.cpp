#include "platform/widgets/PreviewView.h"

#include "platform/FileUrl.h"
#include "platform/NaturalOrder.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kLargeIconSize = 128;
// Images are decoded no larger than this on either side.
constexpr int kLargestImageSide = 4096;

QIcon iconFor(const QMimeType& mime, bool folder) {
    QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    if (icon.isNull())
        icon =
            QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    return icon;
}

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

// Pages of a PDF. The view lets go of its document before the document goes: the
// document's last signals would otherwise reach a view already half destroyed.
class PdfPreview : public QPdfView {
public:
    PdfPreview() : m_document(new QPdfDocument(this)) {}
    ~PdfPreview() override {
        setDocument(nullptr);
        delete m_document;
    }
    bool load(const QString& path) {
        if (m_document->load(path) != QPdfDocument::Error::None || m_document->pageCount() < 1)
            return false;
        setDocument(m_document);
        return true;
    }

private:
    QPdfDocument* m_document;
};

std::optional<QImage> readImage(const QString& path) {
    QImageReader reader(path);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(PreviewView::kTextPreviewBytes);
    if (file.error() != QFileDevice::NoError || bytes.contains('\0'))
        return std::nullopt;
    // A stateful decoder keeps a character cut off at the end to itself.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

} // namespace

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
    if (!item)
        return;
    m_content = makeContent(*item);
    m_content->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : m_content->findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    m_layout->addWidget(m_content);
}

QWidget* PreviewView::makeContent(const PreviewItem& item) {
    const QString path = item.url.isLocalFile() ? FileUrl::path(item.url) : QString();
    const QFileInfo info(path);
    QMimeDatabase mimes;
    const QMimeType mime = path.isEmpty()
                               ? mimes.mimeTypeForName(QStringLiteral("application/octet-stream"))
                               : mimes.mimeTypeForFile(info);

    if (!path.isEmpty() && info.isDir()) {
        QDirIterator it(path,
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        if (it.hasNext() || info.isReadable()) {
            QStringList names;
            while (it.hasNext() && names.size() < kFolderPreviewEntries) {
                const QString name = it.nextFileInfo().fileName();
                if (!name.startsWith(u'.'))
                    names << name;
            }
            std::sort(names.begin(), names.end(), naturalLess);
            auto* list = new QListWidget;
            list->setObjectName(QStringLiteral("previewEntries"));
            for (const QString& name : names) {
                const QFileInfo entry(QDir(path).filePath(name));
                const QMimeType entryMime =
                    mimes.mimeTypeForFile(entry, QMimeDatabase::MatchExtension);
                list->addItem(new QListWidgetItem(iconFor(entryMime, entry.isDir()), name));
            }
            m_kind = Kind::Folder;
            return list;
        }
    }

    // Only regular files are opened: a pipe or a device could block the reader forever.
    if (!path.isEmpty() && info.isFile() && info.isReadable()) {
        if (mime.inherits(QStringLiteral("application/pdf"))) {
            auto* view = new PdfPreview;
            if (view->load(path)) {
                view->setObjectName(QStringLiteral("previewPdf"));
                view->setPageMode(QPdfView::PageMode::MultiPage);
                view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
                m_kind = Kind::Pdf;
                return view;
            }
            delete view;
        } else if (mime.name().startsWith(QStringLiteral("image/"))) {
            if (std::optional<QImage> image = readImage(path)) {
                auto* label = new ImageLabel(std::move(*image));
                label->setObjectName(QStringLiteral("previewImage"));
                m_kind = Kind::Image;
                return label;
            }
        } else if (mime.inherits(QStringLiteral("text/plain"))) {
            if (std::optional<QString> text = readTextStart(path)) {
                auto* edit = new QPlainTextEdit;
                edit->setObjectName(QStringLiteral("previewText"));
                edit->setReadOnly(true);
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
                edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                edit->setPlainText(*text);
                m_kind = Kind::Text;
                return edit;
            }
        }
    }

    // The facts: a large icon, the name, the kind and, when known, the size.
    auto* facts = new QWidget;
    auto* layout = new QVBoxLayout(facts);
    layout->addStretch();
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("previewIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(iconFor(mime, info.isDir()).pixmap(kLargeIconSize, kLargeIconSize));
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
    addLine(QStringLiteral("previewName"), item.title)->setFont(bold);
    addLine(QStringLiteral("previewKind"),
            info.isDir() ? QStringLiteral("Folder") : mime.comment());
    if (info.exists() && !info.isDir())
        addLine(QStringLiteral("previewSize"), QLocale().formattedDataSize(info.size()));
    layout->addStretch();
    m_kind = Kind::Facts;
    return facts;
}
