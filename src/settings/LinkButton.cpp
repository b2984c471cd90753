/*
 * Draws a text-only button with an optional symbol before the text, underlined while under the
 * mouse or holding focus. A click opens its address through Workspace when linkUrl accepts the
 * stored text. sizeHint and paintEvent share the 2-pixel inset and the icon-plus-spacing step, so
 * a change to one needs the other.
 */
#include "settings/LinkButton.h"

#include "platform/Workspace.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QPainter>
#include <QUrl>

LinkButton::LinkButton(const QString& title, const std::optional<QString>& url,
                       const std::optional<QString>& icon, bool isSecondary, QWidget* parent)
    : QAbstractButton(parent), m_url(url), m_icon(icon), m_isSecondary(isSecondary) {
    setText(title);
    setFont(TextStyles::font(isSecondary ? TextStyle::Footnote : TextStyle::Body));
    setCursor(Qt::PointingHandCursor);
    // Without WA_Hover no repaint comes when the mouse enters or leaves, and the underline would
    // lag.
    setAttribute(Qt::WA_Hover);
    // Reached by Tab; a click does not take focus.
    setFocusPolicy(Qt::TabFocus);
    if (url)
        setToolTip(*url);
    connect(this, &QAbstractButton::clicked, this, &LinkButton::openLink);
}

QSize LinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Example: 60 pixels of text with a symbol give 60 + 4 + 12 + 4 = 80 wide, and a 16-pixel font
    // gives 20 high.
    int width = metrics.horizontalAdvance(text()) + 4;
    if (m_icon)
        width += kIconSize + kSpacing;
    return QSize(width, std::max(metrics.height(), kIconSize) + 4);
}

QColor LinkButton::textColor() const {
    return m_isSecondary ? Colors::secondaryText(palette()) : palette().color(QPalette::WindowText);
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int x = 2;
    if (m_icon) {
        // The symbol keeps the primary colour whatever the text's look.
        painter.drawPixmap(QRect(x, (height() - kIconSize) / 2, kIconSize, kIconSize),
                           Symbols::pixmap(*m_icon, kIconSize,
                                           palette().color(QPalette::WindowText),
                                           devicePixelRatioF()));
        x += kIconSize + kSpacing;
    }
    QFont shown = font();
    shown.setUnderline(underMouse() || hasFocus());
    painter.setFont(shown);
    painter.setPen(textColor());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeading,
                     text());
}

std::optional<QUrl> LinkButton::linkUrl(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    // A bare path such as docs/readme parses as relative with no scheme and is refused.
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void LinkButton::openLink() const {
    if (const std::optional<QUrl> url = linkUrl(m_url))
        Workspace::openUrl(*url);
}
