#include "ui/SettingsSection.h"

#include "ui/TextStyles.h"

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
    layout->addWidget(content, 0, Qt::AlignLeading);
}

QString SettingsSection::title() const {
    return m_title->text();
}
