/*
 * Builds the palette's top row and keeps its field in step with the palette's search text. User
 * edits flow into `FileActionsView::setSearchActions`, and the palette's `searchActionsChanged`
 * flows back through `configureTextField`, so text set by the palette (such as clearing at each
 * opening) reaches the field. Return submits the search; the back button dismisses the palette.
 * Unmodified up and down arrows leave the field instead of moving its caret.
 */
#include "actions/FileActionSearchView.h"

#include "actions/FileActionsView.h"
#include "platform/NotificationCenter.h"
#include "ui/KeyboardHandlingViewModifier.h"
#include "ui/NotificationNames.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

FileActionSearchView::FileActionSearchView(FileActionsView& palette, QWidget* parent)
    : QWidget(parent), m_palette(palette) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 4);

    m_back = new QPushButton(this);
    m_back->setIcon(Symbols::icon(QStringLiteral("arrow.backward"),
                                  palette.palette().color(QPalette::ButtonText)));
    // Without focus the button stays out of the tab chain, so a click on it leaves keyboard focus
    // on the field or list.
    m_back->setFocusPolicy(Qt::NoFocus);
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    // Dismissing only sets `showActions` to false on the model; the palette reacts to that change.
    connect(m_back, &QPushButton::clicked, &palette, &FileActionsView::dismiss);
    layout->addWidget(m_back);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Search actions"));
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->setFont(TextStyles::systemFont(15));
    m_field->setAccessibleName(QStringLiteral("Search actions"));
    layout->addWidget(m_field, 1);

    // `textEdited` fires only for user edits, not for `setText`, so `configureTextField` writing
    // the palette's text back does not loop into `setSearchActions`.
    connect(m_field, &QLineEdit::textEdited, &palette, &FileActionsView::setSearchActions);
    connect(m_field, &QLineEdit::returnPressed, &palette, &FileActionsView::submitSearch);
    connect(&palette, &FileActionsView::searchActionsChanged, this,
            &FileActionSearchView::configureTextField);

    new KeyboardHandlingViewModifier(this, this);
    palette.context().focusedArea.registerArea(m_field, FocusArea::search);
}

void FileActionSearchView::configureTextField() {
    // Comparing first leaves the caret and selection alone while the user types, because the
    // palette's text then already equals the field's.
    if (m_field->text() != m_palette.searchActions())
        m_field->setText(m_palette.searchActions());
    // `end(false)` moves the caret after the last character without selecting.
    if (!m_palette.selectSearchText())
        m_field->end(false);
}

std::optional<KeyEvent> FileActionSearchView::handleKeyEvent(const KeyEvent& event) {
    // Any modifier passes the key on, so Shift or Command with the arrows keeps its usual meaning
    // in the field.
    if (event.modifiers() != 0)
        return event;
    if (event.keyCode == KeyEvent::UpArrow) {
        // Returning nullopt marks the key as consumed, so the field's caret does not also move.
        NotificationCenter::defaultCenter().post(NotificationNames::searchBoxArrowUpKeyEvent);
        return std::nullopt;
    }
    if (event.keyCode == KeyEvent::DownArrow) {
        m_palette.focusResults();
        return std::nullopt;
    }
    return event;
}
