#include "ui/CopyableText.h"

#include "platform/Pasteboard.h"
#include "ui/Colors.h"
#include "ui/ElidedLabel.h"
#include "ui/Metrics.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

CopyableText::CopyableText(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new ElidedLabel(this)), m_button(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Metrics::kSpacing);
    // The button follows the text; a text too long for the row is shortened instead.
    row->addWidget(m_label);
    row->addWidget(m_button);
    row->addStretch(1);

    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(kCopyTooltip);
    m_button->setAccessibleName(kCopyTooltip);
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    const int side = QFontMetrics(TextStyles::font(TextStyle::Footnote)).height();
    m_button->setIconSize(QSize(side, side));
    connect(m_button, &QToolButton::clicked, this, &CopyableText::copy);
    updateSymbol();
    setText(text);
}

const QString& CopyableText::text() const {
    return m_label->text();
}

void CopyableText::setText(const QString& text) {
    m_label->setText(text);
    m_label->setToolTip(text);
}

void CopyableText::copy() {
    // A failed write still shows the check mark: the clipboard gives no reliable answer.
    Pasteboard::clearContents();
    Pasteboard::writeText(text());
    setCopied(true);
    // Each press schedules its own reset; none is cancelled.
    QTimer::singleShot(kCheckMarkMs, this, [this] { setCopied(false); });
}

void CopyableText::setCopied(bool copied) {
    if (copied == m_isCopied)
        return;
    m_isCopied = copied;
    updateSymbol();
}

void CopyableText::updateSymbol() {
    m_button->setIcon(m_isCopied
                          ? Symbols::icon(QStringLiteral("checkmark.circle.fill"), Colors::green())
                          : Symbols::icon(QStringLiteral("doc.on.doc"), Colors::gray()));
}
