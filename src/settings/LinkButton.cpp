#include "settings/LinkButton.h"

#include "platform/Workspace.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QEvent>
#include <QUrl>

LinkButton::LinkButton(const QString& title, const std::optional<QString>& url,
                       const std::optional<QString>& icon, bool isSecondary, QWidget* parent)
    : QPushButton(title, parent), m_url(url), m_icon(icon), m_isSecondary(isSecondary) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(12, 12));
    if (url)
        setToolTip(*url);
    connect(this, &QPushButton::clicked, this, &LinkButton::openLink);
    restyle();
}

std::optional<QUrl> LinkButton::linkUrl(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void LinkButton::openLink() const {
    if (const std::optional<QUrl> url = linkUrl(m_url))
        Workspace::openUrl(*url);
}

void LinkButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void LinkButton::restyle() {
    setFont(TextStyles::font(m_isSecondary ? TextStyle::Footnote : TextStyle::Body));
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor text = m_isSecondary ? Colors::secondaryText(palette()) : primary;
    // The symbol keeps the primary colour whatever the text's look.
    if (m_icon)
        setIcon(Symbols::icon(*m_icon, primary));
    // A style sheet, since the flat button's text colour comes from the style otherwise.
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 2px; color: %1; }"
                                 "QPushButton:hover { text-decoration: underline; }")
                      .arg(text.name(QColor::HexArgb)));
}
