#pragma once

#include <QAbstractButton>
#include <optional>

// A link drawn as text (with an optional symbol before it): the quieter secondary look
// in the footnote font, or the primary look in the body font. A click opens `url` in
// the user's default application, when it is a complete URL.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    LinkButton(const QString& title, const std::optional<QString>& url,
               const std::optional<QString>& icon, bool isSecondary, QWidget* parent = nullptr);

    const std::optional<QString>& url() const { return m_url; }
    bool isSecondary() const { return m_isSecondary; }

    // The URL a text names: strictly parsed, absolute (with a scheme); none otherwise.
    static std::optional<QUrl> linkUrl(const std::optional<QString>& text);
    // Opens the link; nothing happens for an absent or malformed address.
    void openLink() const;

    QSize sizeHint() const override;
    // The text's colour: secondary for the quiet look, primary otherwise.
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kIconSize = 12;
    static constexpr int kSpacing = 4;

    std::optional<QString> m_url;
    std::optional<QString> m_icon;
    bool m_isSecondary;
};
