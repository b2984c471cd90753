/*
 * Builds one palette or home-screen row from its Content. The row holds an icon label, a
 * stretching elided title, an optional elided dimmer text and optional key caps. applyColors
 * derives every colour from the selection palette for the current selected and emphasized state.
 * It runs at construction, when setSelected changes either flag, and on palette changes. describe
 * copies the title and a comma-joined description into the list item's accessibility roles, which
 * ActionListAccessibility reads back.
 */
#include "actions/ActionRowWidget.h"

#include "ui/Colors.h"
#include "ui/ElidedLabel.h"
#include "ui/KeyboardShortcutView.h"
#include "ui/ShortcutText.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>

ActionRowWidget::ActionRowWidget(Content content, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)) {
    auto* layout = new QHBoxLayout(this);
    // The content's vertical padding applies to both top and bottom.
    layout->setContentsMargins(kHorizontalInset, m_content.verticalPadding, kHorizontalInset,
                               m_content.verticalPadding);

    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    // A fixed frame gives symbols of different widths one common column.
    if (m_content.iconFrameWidth > 0)
        m_icon->setFixedWidth(m_content.iconFrameWidth);
    layout->addWidget(m_icon);

    m_title = new ElidedLabel(m_content.title, this);
    m_title->setFont(TextStyles::font(TextStyle::Body));
    // Takes the free width: what follows sits at the right edge.
    layout->addWidget(m_title, 1);

    if (m_content.secondaryTitle) {
        // Shortened too when even a shortened title leaves it no room (a deep folder).
        m_secondary = new ElidedLabel(*m_content.secondaryTitle, this);
        m_secondary->setFont(TextStyles::font(TextStyle::Subheadline));
        layout->addWidget(m_secondary);
    }
    if (m_content.shortcut)
        layout->addWidget(new KeyboardShortcutView(*m_content.shortcut, kCharWidth, this));

    setAccessibleName(m_content.title);
    applyColors();
}

void ActionRowWidget::describe(QListWidgetItem* item) const {
    QStringList description;
    if (m_content.secondaryTitle)
        description << *m_content.secondaryTitle;
    if (m_content.shortcut)
        description << ShortcutText::text(m_content.shortcut->modifiers,
                                          m_content.shortcut->key.toUpper());
    item->setData(Qt::AccessibleTextRole, m_content.title);
    // With both parts present the description is "<dimmer text>, <keys>"; with neither it is an
    // empty string.
    item->setData(Qt::AccessibleDescriptionRole, description.join(QStringLiteral(", ")));
}

void ActionRowWidget::setSelected(bool selected, bool emphasized) {
    // An unchanged state returns early and skips re-rendering the icon pixmap.
    if (m_selected == selected && m_emphasized == emphasized)
        return;
    m_selected = selected;
    m_emphasized = emphasized;
    applyColors();
}

void ActionRowWidget::applyColors() {
    const QPalette own = Colors::listSelectionPalette(palette(), m_emphasized);
    const QPalette::ColorRole role = m_selected ? QPalette::HighlightedText : QPalette::WindowText;
    // An explicit icon colour is kept even on a selected row; only the default follows the role.
    const QColor icon = m_content.iconColor.isValid() ? m_content.iconColor : own.color(role);
    // The symbol is re-rendered at the widget's device pixel ratio each time the colours change.
    m_icon->setPixmap(Symbols::pixmap(m_content.icon, kIconSize, icon, devicePixelRatioF()));
    QPalette title = m_title->palette();
    // The title's colour is set under the role in use, and the label is told to draw with that
    // role.
    title.setColor(role, own.color(role));
    m_title->setPalette(title);
    m_title->setColorRole(role);
    if (m_secondary) {
        QPalette palette = m_secondary->palette();
        // The dimmer text's colour is derived from the same selection palette and role as the
        // title.
        palette.setColor(QPalette::WindowText, Colors::secondaryText(own, role));
        m_secondary->setPalette(palette);
    }
}

void ActionRowWidget::changeEvent(QEvent* event) {
    // Theme or palette changes recompute the colours; applyColors sets palettes only on child
    // labels, which sends this widget no PaletteChange back.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}
