/*
 * Builds the picker from a title label and a column of radio buttons in one exclusive
 * QButtonGroup, where each button's id is its choice's tag. A user click leaves as chosen(tag)
 * through idClicked. setChecked does not click, so setSelectedTag changes the state without a
 * signal.
 */
#include "settings/InlinePicker.h"

#include "ui/TooltipModifier.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

InlinePicker::InlinePicker(const QString& title, const QList<Choice>& choices, QWidget* parent)
    : QWidget(parent), m_title(title), m_group(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(title + QLatin1Char(':'), this);
    layout->addWidget(label, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    layout->addLayout(column);
    layout->addStretch(1);
    for (const Choice& choice : choices) {
        auto* radio = new QRadioButton(choice.text);
        m_group->addButton(radio, choice.tag);
        if (choice.help.isEmpty())
            column->addWidget(radio);
        else
            column->addWidget(new TooltipModifier(radio, choice.help, this));
    }
    // With no choices value(0) gives null and the label gets no buddy.
    label->setBuddy(m_group->buttons().value(0));
    connect(m_group, &QButtonGroup::idClicked, this, &InlinePicker::chosen);
    // Tab enters the choices at the chosen one, as the arrows leave it; Qt would enter at
    // the first until one of them had the keyboard once.
    connect(m_group, &QButtonGroup::buttonToggled, this, [this] {
        QAbstractButton* chosen = m_group->checkedButton();
        // Example: with the second of three chosen, only it takes Tab focus and the other two take
        // focus only by click; with none chosen all three take Tab.
        for (QAbstractButton* button : m_group->buttons())
            button->setFocusPolicy(!chosen || button == chosen ? Qt::StrongFocus : Qt::ClickFocus);
    });
}

int InlinePicker::selectedTag() const {
    // checkedId gives -1 while nothing is chosen.
    return m_group->checkedId();
}

void InlinePicker::setSelectedTag(int tag) {
    QAbstractButton* button = m_group->button(tag);
    if (button) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button checked, so exclusivity is dropped while all are
    // cleared and then restored.
    m_group->setExclusive(false);
    for (QAbstractButton* other : m_group->buttons())
        other->setChecked(false);
    m_group->setExclusive(true);
}
