/*
 * Builds the About tab from the bundle's information dictionary and the build's configured values.
 * The one-argument constructor fills in buildConfiguration() and hands over to the full
 * constructor, which reads name, version and build once and lays out a centred column: icon,
 * identity, note, and the rows of links. The Acknowledgements button toggles the sheet through
 * setShowingAcknowledgements(). The QPointer m_sheet is the only record of whether the sheet is
 * open, and the sheet's finished signal clears it.
 */
#include "settings/AboutSettingsView.h"

#include "platform/updates/BundleInfo.h"
#include "settings/AcknowledgementsSheet.h"
#include "settings/LinkButton.h"
#include "ui/Colors.h"
#include "ui/CopyableText.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps a configured greeting from being read as markup; the palette's placeholder role
// draws it dimmer than the name.
QLabel* secondaryLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    TextStyles::apply(label, style);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Only the leading stretch is added here; each caller adds its widgets and then a closing stretch,
// so the row sits centred.
QHBoxLayout* centredRow(int spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addStretch(1);
    return row;
}

} // namespace

// Every value comes from a compile-time macro of the build, so no file or setting is read.
AboutSettingsView::Configuration AboutSettingsView::buildConfiguration() {
    return {QStringLiteral(BQ_SUPPORT_EMAIL), QStringLiteral(BQ_WEBSITE_URL),
            QStringLiteral(BQ_WEBSITE_TEXT),  QStringLiteral(BQ_EULA_URL),
            QStringLiteral(BQ_PRIVACY_URL),   QStringLiteral(BQ_GREETING)};
}

AboutSettingsView::AboutSettingsView(const QVariantMap& info, QWidget* parent)
    : AboutSettingsView(info, buildConfiguration(), parent) {}

// A key missing from `info` becomes an empty string, so a dictionary without CFBundleVersion still
// yields a line, e.g. "Version 2.1 ()".
AboutSettingsView::AboutSettingsView(const QVariantMap& info, const Configuration& configuration,
                                     QWidget* parent)
    : QWidget(parent),
      m_appName(BundleInfo::string(info, QStringLiteral("CFBundleName")).value_or(QString())),
      m_version(BundleInfo::string(info, QStringLiteral("CFBundleShortVersionString"))
                    .value_or(QString())),
      m_build(BundleInfo::string(info, QStringLiteral("CFBundleVersion")).value_or(QString())) {
    setObjectName(QStringLiteral("AboutSettingsView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->setContentsMargins(16, 16, 16, 16);

    auto* icon = new QLabel(this);
    // The pixmap is asked for at the widget's device pixel ratio so it stays sharp on dense
    // screens, then fixed to 128 points.
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(128, 128), devicePixelRatioF()));
    icon->setFixedSize(128, 128);
    icon->setScaledContents(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* identity = new QVBoxLayout;
    identity->setSpacing(4);
    auto* name = new QLabel(m_appName, this);
    QFont title = TextStyles::font(TextStyle::Title);
    title.setBold(true);
    name->setFont(title);
    identity->addWidget(name, 0, Qt::AlignHCenter);
    identity->addWidget(secondaryLabel(versionLine(), TextStyle::Subheadline, this), 0,
                        Qt::AlignHCenter);
    column->addLayout(identity);

    auto* note = new QVBoxLayout;
    note->setSpacing(6);
    note->setContentsMargins(16, 0, 16, 0);
    note->addWidget(secondaryLabel(configuration.greeting, TextStyle::Subheadline, this));
    note->addWidget(secondaryLabel(kNote, TextStyle::Footnote, this));
    column->addLayout(note);
    column->addStretch(1);

    m_website = new LinkButton(configuration.websiteText, configuration.websiteURL,
                               QStringLiteral("globe"), false, this);
    auto* envelope = new QLabel(this);
    envelope->setPixmap(Symbols::pixmap(QStringLiteral("envelope"), 12,
                                        palette().color(QPalette::WindowText),
                                        devicePixelRatioF()));
    m_email = new CopyableText(configuration.supportEmail, this);
    // Here no list keeps the keyboard: the copy button is one more control to Tab to.
    m_email->copyButton()->setFocusPolicy(Qt::StrongFocus);
    QHBoxLayout* contact = centredRow(16);
    contact->addWidget(m_website);
    auto* mail = new QHBoxLayout;
    mail->setSpacing(6);
    mail->addWidget(envelope);
    mail->addWidget(m_email);
    contact->addLayout(mail);
    contact->addStretch(1);

    m_eula = new LinkButton(QStringLiteral("License Agreement"), configuration.eulaURL,
                            std::nullopt, true, this);
    m_privacy = new LinkButton(QStringLiteral("Privacy Policy"), configuration.privacyURL,
                               std::nullopt, true, this);
    // Looks like the two links beside it, but opens the sheet.
    m_acknowledgements =
        new LinkButton(QStringLiteral("Acknowledgements"), std::nullopt, std::nullopt, true, this);
    // One button both opens and closes: it flips whatever showingAcknowledgements() reports now.
    connect(m_acknowledgements, &QAbstractButton::clicked, this,
            [this] { setShowingAcknowledgements(!showingAcknowledgements()); });
    QHBoxLayout* legal = centredRow(12);
    legal->addWidget(m_eula);
    legal->addWidget(m_privacy);
    legal->addWidget(m_acknowledgements);
    legal->addStretch(1);

    auto* links = new QVBoxLayout;
    links->setSpacing(12);
    links->addLayout(contact);
    links->addLayout(legal);
    column->addLayout(links);
}

// E.g. version "2.1" and build "57" give "Version 2.1 (57)".
QString AboutSettingsView::versionLine() const {
    return QStringLiteral("Version %1 (%2)").arg(m_version, m_build);
}

// Asking for the state already in place does nothing, so no second sheet is stacked over the
// first.
void AboutSettingsView::setShowingAcknowledgements(bool showing) {
    if (showing == showingAcknowledgements())
        return;
    if (!showing) {
        // Closing goes through reject() so the finished handler below clears m_sheet;
        // WA_DeleteOnClose then deletes the sheet.
        m_sheet->reject();
        return;
    }
    // Parented to the top-level window rather than this tab, so the sheet attaches to the settings
    // window.
    auto* sheet = new AcknowledgementsSheet(window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // Any way of closing it (button, Escape, the window manager) ends the showing.
    connect(sheet, &QDialog::finished, this, [this] { m_sheet = nullptr; });
    // open() shows the window-modal sheet and returns at once, unlike exec().
    sheet->open();
}
