#include "ui/TooltipModifier.h"

#include "ui/Colors.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace {

constexpr int kArrowHeight = 8;
constexpr int kArrowWidth = 16;
constexpr double kCornerRadius = 8;

// A popup with its arrow on the top edge, pointing at the middle of `anchor`.
class Popover : public QWidget {
public:
    Popover(QWidget* anchor, const QString& text, std::function<void()> onClose)
        : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          m_anchor(anchor), m_onClose(std::move(onClose)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        label->setFixedWidth(TooltipModifier::kTextWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(TooltipModifier::kPadding,
                                   TooltipModifier::kPadding + kArrowHeight,
                                   TooltipModifier::kPadding, TooltipModifier::kPadding);
        layout->addWidget(label);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    void place() {
        adjustSize();
        // Without a compositor the see-through corners and the sides of the arrow would
        // be drawn black: the window is cut to the shape it paints.
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
        const QPoint below =
            m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height()));
        move(below.x() - width() / 2, below.y());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Colors::secondaryText(palette()), 0.5));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawPath(shape(0.5));
    }

    // The rounded body with its arrow on top, drawn `inset` inside the window's edge.
    QPainterPath shape(double inset = 0) const {
        const QRectF body = QRectF(rect()).adjusted(inset, kArrowHeight + inset, -inset, -inset);
        QPainterPath path;
        path.addRoundedRect(body, kCornerRadius, kCornerRadius);
        QPainterPath arrow;
        const double mid = width() / 2.0;
        arrow.moveTo(mid - kArrowWidth / 2.0, body.top() + 1);
        arrow.lineTo(mid, inset);
        arrow.lineTo(mid + kArrowWidth / 2.0, body.top() + 1);
        arrow.closeSubpath();
        return path.united(arrow);
    }

    // A press outside closes the popover; one on the help button must not reach the
    // button too, or the same click would open it again.
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint onAnchor = m_anchor->mapFromGlobal(event->globalPosition().toPoint());
        if (!rect().contains(event->position().toPoint()) && m_anchor->rect().contains(onAnchor))
            setAttribute(Qt::WA_NoMouseReplay);
        QWidget::mousePressEvent(event);
    }

    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (m_onClose)
            std::exchange(m_onClose, nullptr)();
    }

private:
    QWidget* m_anchor;
    std::function<void()> m_onClose;
};

} // namespace

TooltipModifier::TooltipModifier(QWidget* content, const QString& tooltipText, QWidget* parent)
    : QWidget(parent), m_content(content), m_tooltipText(tooltipText) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    // Made after the control has joined this widget, so Tab reaches the control first.
    m_helpButton = new QToolButton(this);
    layout->addWidget(m_helpButton, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    m_helpButton->setAutoRaise(true);
    m_helpButton->setFixedSize(kButtonSize, kButtonSize);
    m_helpButton->setIconSize(QSize(13, 13));
    m_helpButton->setIcon(
        Symbols::icon(QStringLiteral("questionmark.circle"), Colors::secondaryText(palette())));
    m_helpButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    m_helpButton->setCursor(Qt::PointingHandCursor);
    m_helpButton->setAccessibleName(QStringLiteral("Help"));
    m_helpButton->setAccessibleDescription(tooltipText);
    connect(m_helpButton, &QToolButton::clicked, this,
            [this] { setTooltipVisible(!m_isTooltipVisible); });
}

TooltipModifier::~TooltipModifier() {
    delete m_popover;
}

void TooltipModifier::setTooltipVisible(bool visible) {
    if (visible == m_isTooltipVisible)
        return;
    m_isTooltipVisible = visible;
    if (!visible) {
        if (m_popover)
            m_popover->close();
        return;
    }
    // Closed by a click elsewhere, by Escape or by the button: the state follows.
    auto* popover =
        new Popover(m_helpButton, m_tooltipText, [this] { m_isTooltipVisible = false; });
    m_popover = popover;
    popover->place();
    popover->show();
}
