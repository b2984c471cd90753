/*
 * Shows a status row (symbol and text) and, below it, the FullDiskAccessView button. refresh()
 * redraws both from FileAccessManager::hasFullDiskAccess(); it runs at construction, on the
 * manager's change signal and on palette changes. Each show starts checkAccess(), whose test
 * stores its answer in the manager, and that in turn redraws the row through the change signal.
 */
#include "settings/FileAccessView.h"

#include "core/FileAccessManager.h"
#include "settings/FullDiskAccessView.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

FileAccessView::FileAccessView(FileAccessManager& fileAccessManager, AppSettings& settings,
                               QWidget* parent)
    : QWidget(parent), m_fileAccessManager(fileAccessManager), m_settings(settings),
      m_row(new QWidget(this)), m_symbol(new QLabel(m_row)), m_text(new QLabel(m_row)),
      m_request(new FullDiskAccessView(fileAccessManager, settings, this)) {
    TextStyles::apply(m_text, TextStyle::Callout);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_symbol);
    row->addWidget(m_text);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(m_row);
    layout->addWidget(m_request, 0, Qt::AlignLeading);
    connect(&m_fileAccessManager, &FileAccessManager::hasFullDiskAccessChanged, this,
            &FileAccessView::refresh);
    // The row shows the manager's current answer until the first test completes.
    refresh();
}

QCoro::Task<> FileAccessView::checkAccess() {
    // The view may be destroyed while the test runs on another thread, so the guard is checked
    // before emitting.
    QPointer<FileAccessView> self(this);
    QCoro::Task<bool> updating = updateFullDiskAccess(this, m_fileAccessManager, m_settings);
    if (co_await updating && self)
        emit accessChecked();
}

void FileAccessView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The task is not awaited: the test runs on while the event returns, and every show starts a
    // fresh one.
    checkAccess();
}

void FileAccessView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Symbol and text colours are derived from the palette, so a palette change has to redraw
    // them.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void FileAccessView::refresh() {
    const bool granted = m_fileAccessManager.hasFullDiskAccess();
    const QColor color = granted ? Colors::green() : Colors::red();
    m_row->layout()->setSpacing(granted ? 6 : 8);
    m_symbol->setPixmap(Symbols::pixmap(granted ? QStringLiteral("checkmark.circle.fill")
                                                : QStringLiteral("exclamationmark.triangle.fill"),
                                        14, color, devicePixelRatioF()));
    m_text->setText(granted ? kGrantedText : kNotGrantedText);
    QPalette palette = m_text->palette();
    // The text's colour is derived from the status colour and this view's palette rather than used
    // as it is.
    palette.setColor(QPalette::WindowText, Colors::readableStatus(color, this->palette()));
    m_text->setPalette(palette);
    // The request button is shown only while access is missing.
    m_request->setVisible(!granted);
}
