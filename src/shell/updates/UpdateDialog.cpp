/*
 * Builds the non-modal, self-deleting update window from an appcast item: a headline, a version
 * line, optional release notes and three buttons. Each button goes through choose, and Escape or
 * the close button goes through done. Both report a choice through chosen at most once and then
 * close the window.
 */
#include "shell/updates/UpdateDialog.h"

#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Release notes longer than 200,000 characters are cut to that length before display.
constexpr qsizetype kMaxNotesLength = 200 * 1000;

// Release notes come from the network: no images or style sheets are fetched for them,
// and only web links are followed, in the browser.
class ReleaseNotesView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

void openWebLink(const QUrl& url) {
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        Workspace::openUrl(url);
}

} // namespace

UpdateDialog::UpdateDialog(const AppcastItem& update, const QString& currentVersion,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Software Update"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* headline = new QLabel(QStringLiteral("A new version of Brindlequay is available!"));
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    auto* info = new QLabel(QStringLiteral("Brindlequay %1 is now available (you have %2). "
                                           "Would you like to download it now?")
                                .arg(update.displayVersion, currentVersion));
    // Plain text, so the version strings are never read as markup.
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headline);
    layout->addWidget(info);

    const QString notes = update.releaseNotes.left(kMaxNotesLength);
    if (!notes.isEmpty() || update.releaseNotesUrl.isValid()) {
        layout->addWidget(new QLabel(QStringLiteral("Release Notes:")));
        auto* browser = new ReleaseNotesView;
        // With link opening off, a click only emits anchorClicked, and openWebLink decides what is
        // followed.
        browser->setOpenLinks(false);
        connect(browser, &QTextBrowser::anchorClicked, this, &openWebLink);
        if (notes.isEmpty()) {
            // With no notes text, the URL alone is shown as a link. It is fully encoded and
            // HTML-escaped, so its characters cannot break out of the href attribute or the link
            // text.
            const QString link =
                update.releaseNotesUrl.toString(QUrl::FullyEncoded).toHtmlEscaped();
            browser->setHtml(QStringLiteral("<a href=\"%1\">%1</a>").arg(link));
        } else if (Qt::mightBeRichText(notes)) {
            browser->setHtml(notes);
        } else {
            browser->setPlainText(notes);
        }
        browser->setMinimumSize(420, 180);
        layout->addWidget(browser, 1);
    }

    m_skip = new QPushButton(QStringLiteral("Skip This Version"));
    m_remindLater = new QPushButton(QStringLiteral("Remind Me Later"));
    m_download = new QPushButton(QStringLiteral("Download"));
    m_download->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_skip);
    buttons->addStretch(1);
    buttons->addWidget(m_remindLater);
    buttons->addWidget(m_download);
    layout->addLayout(buttons);

    connect(m_download, &QPushButton::clicked, this, [this] { choose(UpdateChoice::Download); });
    connect(m_remindLater, &QPushButton::clicked, this,
            [this] { choose(UpdateChoice::RemindLater); });
    connect(m_skip, &QPushButton::clicked, this, [this] { choose(UpdateChoice::Skip); });
}

void UpdateDialog::choose(UpdateChoice choice) {
    if (!m_answered) {
        m_answered = true;
        emit chosen(choice);
    }
    // The base done is called directly, so the override below does not run for a button answer.
    QDialog::done(QDialog::Accepted);
}

void UpdateDialog::done(int result) {
    // Escape or the window's close button.
    if (!m_answered) {
        // Any close without a button answer reports RemindLater, and only once.
        m_answered = true;
        emit chosen(UpdateChoice::RemindLater);
    }
    QDialog::done(result);
}
