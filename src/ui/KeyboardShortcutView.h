#pragma once

#include "ui/KeyboardShortcut.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <optional>

// A shortcut drawn as a row of small key caps: "Ctrl", "Alt", "Super", "Shift" for the
// modifiers it holds, in that order, then the key. The caps follow the palette's light or dark
// look.
class KeyboardShortcutView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 1;
    static constexpr int kPadding = 1;
    static constexpr int kCornerRadius = 3;
    static constexpr int kFontSize = 12;

    KeyboardShortcutView(const KeyboardShortcut& shortcut, int charWidth,
                         QWidget* parent = nullptr);

    const KeyboardShortcut& shortcut() const { return m_shortcut; }
    void setShortcut(const KeyboardShortcut& shortcut);
    int charWidth() const { return m_charWidth; }

    static QStringList keyLabels(const KeyboardShortcut& shortcut);
    // The glyph of a key that types no letter (arrows, Return, Space, ...); none otherwise.
    static std::optional<QString> keySymbol(const QString& character);

    // The cap colours of the light and the dark look.
    static QColor capColor(bool dark);
    static QColor textColor(bool dark);
    bool isDark() const;
    // Each cap's rectangle, in the order of keyLabels.
    QList<QRect> capRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void labelsChanged();

    KeyboardShortcut m_shortcut;
    int m_charWidth;
    QStringList m_labels;
};
