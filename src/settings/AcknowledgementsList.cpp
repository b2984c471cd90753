#include "settings/AcknowledgementsList.h"

#include "platform/Log.h"
#include "platform/updates/PropertyList.h"
#include "ui/TextStyles.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTextBrowser>

AcknowledgementsList::AcknowledgementsList(const QString& title, const QString& resource,
                                           QWidget* parent)
    : QWidget(parent), m_titles(new QListWidget(this)), m_text(new QTextBrowser(this)) {
    setAccessibleName(title);
    // A few kilobytes compiled into the program: no disk is touched.
    QFile file(QStringLiteral(":/%1.plist").arg(resource));
    if (file.open(QIODevice::ReadOnly))
        m_entries = read(file.readAll());
    else
        printLine(QStringLiteral("No acknowledgements resource \"%1\"").arg(resource));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titles);
    layout->addWidget(m_text, 1);
    m_titles->setFixedWidth(150);
    m_titles->setFrameShape(QFrame::NoFrame);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(TextStyles::font(TextStyle::Footnote));
    // Licence texts come wrapped by their authors: wrapping them again at the pane's
    // width would break every line in two, one long and one short.
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    for (const Entry& entry : m_entries)
        m_titles->addItem(entry.title);
    // Both take the keyboard: a screen reader names the list by the sheet and the text
    // by the entry it shows.
    m_titles->setAccessibleName(title);
    connect(m_titles, &QListWidget::currentRowChanged, this, [this](int row) {
        const bool shown = row >= 0 && row < m_entries.size();
        m_text->setPlainText(shown ? m_entries[row].license : QString());
        m_text->setAccessibleName(shown ? m_entries[row].title : QString());
    });
    if (!m_entries.isEmpty())
        m_titles->setCurrentRow(0);
}

QList<AcknowledgementsList::Entry> AcknowledgementsList::read(const QByteArray& plist) {
    QString error;
    const std::optional<QVariant> root = PropertyList::parse(plist, &error);
    if (!root) {
        printLine(QStringLiteral("Acknowledgements cannot be read: ") + error);
        return {};
    }
    QList<Entry> entries;
    for (const QVariant& item : root->toList()) {
        const QVariantMap entry = item.toMap();
        const QVariant title = entry.value(QStringLiteral("title"));
        const QVariant license = entry.value(QStringLiteral("license"));
        if (title.typeId() == QMetaType::QString && license.typeId() == QMetaType::QString)
            entries << Entry{title.toString(), license.toString()};
    }
    return entries;
}
