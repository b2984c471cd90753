/*
 * Builds the welcome screen: a centred column of the optional icon, the name painted with a
 * vertical gradient, the subtitle and the button, placed in a content widget between two
 * stretches. An opacity effect on that content starts at 0, and showEvent runs the fade to 1 only
 * while it is stopped and not yet at full opacity, so each view fades in once. "Get Started" only
 * stores the preferences step.
 */
#include "settings/OnboardingStartView.h"

#include "core/AppSettings.h"
#include "ui/NiceButton.h"
#include "ui/TextStyles.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The program's name, filled top to bottom from the text colour at 0.7 to full.
class GradientTitle : public QWidget {
public:
    // The text is painted as a path, so it carries no text of its own for screen readers; the
    // accessible name stands in for it.
    GradientTitle(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
        QFont font = TextStyles::font(TextStyle::LargeTitle);
        font.setBold(true);
        setFont(font);
        setAccessibleName(text);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Two pixels wider than the text's advance, one font line tall.
        return QSize(metrics.horizontalAdvance(m_text) + 2, metrics.height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(font());
        QPainterPath path;
        // Centres the text: width 300 and an advance of 200 give x = 50. A baseline at the ascent
        // puts the top of the line at the top of the widget.
        path.addText((width() - metrics.horizontalAdvance(m_text)) / 2.0, metrics.ascent(), font(),
                     m_text);
        QColor top = palette().color(QPalette::WindowText);
        const QColor bottom = top;
        // Scales the colour's own alpha, so a translucent text colour stays proportionally faint
        // at the top.
        top.setAlphaF(0.7f * top.alphaF());
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.fillPath(path, gradient);
    }

private:
    QString m_text;
};

} // namespace

OnboardingStartView::OnboardingStartView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings),
      m_button(new NiceButton(QStringLiteral("Get Started"))) {
    setObjectName(QStringLiteral("OnboardingStartView"));
    // Only this content widget fades; the margins and stretches around it are outside the effect.
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignHCenter);
    // The program's icon is compiled into the program; a build without it shows none.
    if (QFile::exists(kIconResource)) {
        auto* icon = new QLabel(content);
        // Rendered at the screen's pixel ratio so the 120-point icon stays sharp on high-density
        // displays.
        icon->setPixmap(QIcon(kIconResource).pixmap(QSize(120, 120), devicePixelRatioF()));
        icon->setFixedSize(120, 120);
        icon->setAccessibleName(QStringLiteral("Brindlequay icon"));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        m_showsIcon = true;
    }
    column->addWidget(new GradientTitle(QStringLiteral("Brindlequay"), content), 0,
                      Qt::AlignHCenter);
    auto* subtitle = new QLabel(QStringLiteral("Work Smarter with Files"), content);
    subtitle->setContentsMargins(0, 2, 0, 0);
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_button, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(200, 0, 200, 0);
    layout->addStretch(1);
    layout->addWidget(content);
    layout->addStretch(1);

    // Starts invisible, so nothing shows before the first fade begins.
    m_opacity = new QGraphicsOpacityEffect(content);
    m_opacity->setOpacity(0);
    content->setGraphicsEffect(m_opacity);
    // No start value is set, so the fade starts from the effect's opacity at the moment it starts.
    m_fadeIn = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fadeIn->setDuration(kFadeInMs);
    m_fadeIn->setEasingCurve(QEasingCurve::OutCubic);
    m_fadeIn->setEndValue(1.0);

    connect(m_button, &QPushButton::clicked, this,
            [this] { m_settings.setOnboarding(OnboardingStep::preferences); });
}

double OnboardingStartView::opacity() const {
    return m_opacity->opacity();
}

void OnboardingStartView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A fade still running or already finished is left alone, so showing the screen again does not
    // restart it.
    if (m_fadeIn->state() == QAbstractAnimation::Stopped && m_opacity->opacity() < 1)
        m_fadeIn->start();
}
