/*
 * Lays out the last onboarding screen: a title, two tiles made by tile(), and a NiceButton that
 * stores OnboardingStep::done in AppSettings. The view does not remove itself; the onboarding main
 * view, which follows AppSettings changes, takes it away.
 */
#include "settings/OnboardingDoneView.h"

#include "core/AppSettings.h"
#include "ui/Colors.h"
#include "ui/NiceButton.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One tile: a 40-pixel blue symbol, a headline and a wrapped, centred body in the secondary text
// colour, stacked 16 pixels apart in a box no wider than kTileMaximumWidth.
QWidget* tile(const QString& symbol, const QString& title, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setMaximumWidth(OnboardingDoneView::kTileMaximumWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* image = new QLabel(box);
    image->setPixmap(Symbols::pixmap(symbol, 40, Colors::blue(), box->devicePixelRatioF()));
    // A label holding only a pixmap has no text for a screen reader, so it is named after the
    // tile.
    image->setAccessibleName(title);
    auto* heading = new QLabel(title, box);
    TextStyles::apply(heading, TextStyle::Headline);
    auto* body = new QLabel(text, box);
    TextStyles::apply(body, TextStyle::Body);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The secondary colour is derived from the body's own palette, then set as its text colour.
    QPalette palette = body->palette();
    palette.setColor(QPalette::WindowText, Colors::secondaryText(palette));
    body->setPalette(palette);
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(body);
    return box;
}

} // namespace

OnboardingDoneView::OnboardingDoneView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_button(new NiceButton(QStringLiteral("Let's Go!"))) {
    setObjectName(QStringLiteral("OnboardingDoneView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(150, 0, 150, 20);
    layout->setSpacing(60);
    auto* title = new QLabel(QStringLiteral("Get Started with Brindlequay"), this);
    TextStyles::apply(title, TextStyle::Title);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    // Two tiles of at most 200 and 120 between them overfill the 500 left between the
    // margins of the 800-wide panel; the tiles give up width, never the spacing.
    auto* tiles = new QHBoxLayout;
    tiles->setContentsMargins(16, 0, 16, 0);
    tiles->setSpacing(120);
    // Equal stretch factors make both tiles give up the same width. AlignTop lines them up at the
    // top when their texts wrap to different heights.
    tiles->addWidget(tile(QStringLiteral("folder.badge.plus"), QStringLiteral("Find files"),
                          QStringLiteral("Search, browse files and folders."), this),
                     1, Qt::AlignTop);
    tiles->addWidget(tile(QStringLiteral("wand.and.stars"), QStringLiteral("Take Action"),
                          QStringLiteral("Perform actions on your files."), this),
                     1, Qt::AlignTop);
    layout->addLayout(tiles);
    // The stretch pushes the button to the bottom, 20 pixels above the edge.
    layout->addStretch(1);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);

    connect(m_button, &QPushButton::clicked, this,
            [this] { m_settings.setOnboarding(OnboardingStep::done); });
}
