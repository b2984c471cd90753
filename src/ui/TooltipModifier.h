#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

// A settings row with help: the control, then a small question-mark button whose click
// shows the help text in a popover hanging below it. A second click on the button, or
// a click anywhere else, closes the popover (and the click on the button does not open
// it again at once).
class TooltipModifier : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 4;
    static constexpr int kButtonSize = 16;
    static constexpr int kTextWidth = 250;
    static constexpr int kPadding = 12;

    TooltipModifier(QWidget* content, const QString& tooltipText, QWidget* parent = nullptr);
    ~TooltipModifier() override;

    const QString& tooltipText() const { return m_tooltipText; }
    bool isTooltipVisible() const { return m_isTooltipVisible; }
    void setTooltipVisible(bool visible);

    QWidget* content() const { return m_content; }
    QToolButton* helpButton() const { return m_helpButton; }
    // The popover while it is shown.
    QWidget* popover() const { return m_popover; }

private:
    QWidget* m_content;
    QString m_tooltipText;
    QToolButton* m_helpButton;
    QPointer<QWidget> m_popover;
    bool m_isTooltipVisible = false;
};
