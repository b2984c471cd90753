#pragma once

#include "ui/KeyboardShortcut.h"

#include <QColor>
#include <QWidget>
#include <optional>

class ElidedLabel;
class QLabel;
class QListWidgetItem;

// One row of the palette or the home screen: a symbol, the title on one line, then at
// the right edge an optional dimmer text and the row's shortcut as key caps. It takes the
// width it is given; a title too long for it is shortened in the middle.
class ActionRowWidget : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString icon;
        QColor iconColor;       // invalid: the palette's text colour
        int iconFrameWidth = 0; // 0: the symbol's own width
        QString title;
        std::optional<QString> secondaryTitle;
        std::optional<KeyboardShortcut> shortcut;
        int verticalPadding = 8;
    };

    // From the list's edges to the row's content; the list's captions keep it too.
    static constexpr int kHorizontalInset = 10;
    static constexpr int kIconSize = 16;
    static constexpr int kCharWidth = 16;

    explicit ActionRowWidget(Content content, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    // Gives the list row that shows this widget the words a screen reader reads: the
    // title as name, the dimmer text and the keys as description.
    void describe(QListWidgetItem* item) const;
    // A selected row is drawn in the highlight's text colour; the colours of the list's
    // selection without the keyboard when it is not `emphasized`.
    void setSelected(bool selected, bool emphasized = true);
    bool isSelected() const { return m_selected; }
    ElidedLabel* titleLabel() const { return m_title; }
    ElidedLabel* secondaryLabel() const { return m_secondary; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    Content m_content;
    QLabel* m_icon;
    ElidedLabel* m_title;
    ElidedLabel* m_secondary = nullptr;
    bool m_selected = false;
    bool m_emphasized = true;
};
