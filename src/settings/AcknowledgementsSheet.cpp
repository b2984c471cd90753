/*
 * Shows the acknowledgements as a window-modal dialog: a fixed-height header with a centred title
 * and a close button, above an AcknowledgementsList filling the rest. The close button rejects the
 * dialog, and Escape without modifiers is routed through that button, so every way of closing ends
 * in reject().
 */
#include "settings/AcknowledgementsSheet.h"

#include "settings/AcknowledgementsList.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

AcknowledgementsSheet::AcknowledgementsSheet(QWidget* parent)
    : QDialog(parent), m_close(new QToolButton(this)),
      m_list(new AcknowledgementsList(QStringLiteral("Acknowledgements"),
                                      QStringLiteral("Acknowledgements"), this)) {
    setWindowTitle(QStringLiteral("Acknowledgements"));
    // Window-modal blocks only the window it belongs to, not the whole program.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinimumSize, kMinimumSize);

    // A plain widget: a frame would read as a window inside the sheet.
    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    header->setAutoFillBackground(true);
    // The alternate base colour sets the header apart from the list below.
    header->setBackgroundRole(QPalette::AlternateBase);
    auto* title = new QLabel(QStringLiteral("Acknowledgements"), header);
    TextStyles::apply(title, TextStyle::Headline);
    m_close->setIcon(
        Symbols::icon(QStringLiteral("xmark.circle.fill"), Colors::secondaryText(palette())));
    m_close->setIconSize(QSize(15, 15));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(0, 0, 0, 0);
    // The stretches on both sides centre the title in the space left of the close button and its
    // 8-pixel margins.
    bar->addStretch(1);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addSpacing(8);
    bar->addWidget(m_close);
    bar->addSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_list, 1);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
}

// Escape alone is the close button's key; QDialog would take any Escape.
void AcknowledgementsSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // An Escape with any modifier is swallowed: it neither closes the sheet nor reaches
        // QDialog.
        if (event->modifiers() == Qt::NoModifier)
            m_close->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
