/*
 * Builds the details pane for one file: a preview on top, and below it a scroll area of labelled
 * rows for the name with its icon, the path and the size. The constructor wires the widgets once,
 * and setFile then pushes a single file into every part. When the panel becomes key, the pane
 * renews its preview, but only while it holds a file and is visible in its window. The rows widget
 * is filtered by the view itself, so pressing and dragging anywhere on the facts drags the file.
 */
#include "launcher/FileDetailsView.h"

#include "launcher/FileListModel.h"
#include "platform/ByteCountFormatter.h"
#include "platform/NotificationCenter.h"
#include "ui/Colors.h"
#include "ui/CopyableText.h"
#include "ui/FileIconView.h"
#include "ui/FilePreviewView.h"
#include "ui/Metrics.h"
#include "ui/NotificationNames.h"
#include "ui/TextStyles.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

FileInfoRow::FileInfoRow(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)) {
    // Each row holds the fixed-width label and then the content with stretch 1, so the content
    // takes all the width left after the 100-pixel label.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Metrics::kSpacing);
    m_label->setFixedWidth(kLabelWidth);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QPalette secondary = m_label->palette();
    secondary.setColor(QPalette::WindowText, Colors::secondaryText(palette()));
    m_label->setPalette(secondary);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(content, 1, Qt::AlignVCenter);
}

FileDetailsView::FileDetailsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FileDetailsView"));
    setFocusPolicy(Qt::NoFocus);
    auto* stack = new QVBoxLayout(this);
    // Keeps the preview's frame off the panel's rounded edge.
    stack->setContentsMargins(0, 0, Metrics::kSpacing, 0);
    stack->setSpacing(Metrics::kSpacing);

    m_preview = new FilePreviewView(nullptr, this);
    // The preview gets stretch 1, and the fact list below it is capped at kListMaxHeight, so all
    // extra height goes to the preview.
    stack->addWidget(m_preview, 1);

    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(Metrics::kSpacing, Metrics::kSpacing, Metrics::kSpacing,
                                   Metrics::kSpacing);
    rowsLayout->setSpacing(Metrics::kSpacing);

    auto* nameContent = new QWidget;
    auto* nameLayout = new QHBoxLayout(nameContent);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(Metrics::kSpacing);
    m_icon = new FileIconView(nullptr, nameContent);
    m_icon->setFont(TextStyles::font(TextStyle::Body));
    m_name = new CopyableText(QString(), nameContent);
    nameLayout->addWidget(m_icon);
    nameLayout->addWidget(m_name, 1);
    // Path and size start without a parent; adding them to a row's layout below makes them
    // children of that row.
    m_path = new CopyableText;
    m_size = new QLabel;

    rowsLayout->addWidget(new FileInfoRow(QStringLiteral("Name"), nameContent));
    rowsLayout->addWidget(new FileInfoRow(QStringLiteral("Path"), m_path));
    m_sizeRow = new FileInfoRow(QStringLiteral("Size"), m_size);
    rowsLayout->addWidget(m_sizeRow);
    rowsLayout->addStretch();

    m_list = new QScrollArea(this);
    m_list->setWidget(rows);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMaximumHeight(kListMaxHeight);
    // Neither the viewport nor the rows widget fills its background, so the panel's own background
    // shows behind the facts.
    m_list->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    rows->installEventFilter(this);
    stack->addWidget(m_list);

    NotificationCenter::defaultCenter().addObserver(NotificationNames::floatingPanelDidBecomeKey,
                                                    this, [this] { renewPreview(); });
}

// A null file clears the name and path and hides the Size row, and the icon and preview receive
// the null as well. A file whose fileSize() is nullopt keeps its name and path but loses the Size
// row.
void FileDetailsView::setFile(FilePtr file) {
    m_file = std::move(file);
    m_icon->setFile(m_file);
    m_name->setText(m_file ? m_file->fileName() : QString());
    m_path->setText(m_file ? m_file->displayPath() : QString());
    const std::optional<qint64> size = m_file ? m_file->fileSize() : std::nullopt;
    m_sizeRow->setVisible(size.has_value());
    m_size->setText(size ? formatSize(*size) : QString());
    m_preview->setItem(m_file);
}

void FileDetailsView::renewPreview() {
    // Only the pane of a selected file is there to renew; a hidden one is rebuilt when shown.
    if (m_file && isVisibleTo(window()))
        m_preview->updateView();
}

QString FileDetailsView::formatSize(qint64 bytes) {
    return ByteCountFormatter::fileSize(bytes);
}

// A press records its position. A later move with the left button held starts the drag once it is
// at least the drag distance away, measured as Manhattan length. For example, with a distance of
// 10, moving from (5,5) to (12,9) gives 7+4=11 and starts it.
bool FileDetailsView::eventFilter(QObject* watched, QEvent* event) {
    // The facts drag out as a whole: the file itself, offering Copy and Link only.
    if (watched != m_list->widget() || !m_file)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressPosition = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        if ((move->buttons() & Qt::LeftButton) &&
            (move->position().toPoint() - m_pressPosition).manhattanLength() >=
                QApplication::startDragDistance()) {
            auto* drag = new QDrag(this);
            drag->setMimeData(m_file->makeMimeData());
            // exec returns only when the drag ends, and the move that started the drag is then
            // reported as handled.
            drag->exec(FileListModel::kDragActions, Qt::CopyAction);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
