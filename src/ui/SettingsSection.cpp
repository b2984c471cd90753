#include "ui/SettingsSection.h"

#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_content(content) {
    m_title->setTextFormat(Qt::PlainText);
    TextStyles::apply(m_title, TextStyle::Headline);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_title, 0, Qt::AlignLeading);
    // A stretch beside the content rather than an alignment: an aligned item is laid out
    // at its preferred width but given the height for the whole width, which cuts off
    // wrapped text in a column narrower than that preference.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(content);
    row->addStretch(1);
    layout->addLayout(row);
}

QString SettingsSection::title() const {
    return m_title->text();
}
