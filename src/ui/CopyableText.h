#pragma once

#include <QWidget>

class ElidedLabel;
class QToolButton;

// One line of text, shortened in the middle and shown whole as its tooltip, with a
// button that copies it as plain text and answers with a check mark for one second.
class CopyableText : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCheckMarkMs = 1000;
    static inline const QString kCopyTooltip = QStringLiteral("Copy path");

    explicit CopyableText(const QString& text = QString(), QWidget* parent = nullptr);

    const QString& text() const;
    void setText(const QString& text);
    bool isCopied() const { return m_isCopied; }

    void copy();

    ElidedLabel* label() const { return m_label; }
    QToolButton* copyButton() const { return m_button; }

private:
    void setCopied(bool copied);
    void updateSymbol();

    ElidedLabel* m_label;
    QToolButton* m_button;
    bool m_isCopied = false;
};
