/*
 * Runs update checks against an appcast feed. beginCheck sends one GET whose body is capped at
 * kMaxFeedBytes, and finishCheck turns the reply into a failure, an update or none, then
 * reschedules. The feed address, automatic-check switch, last check date and skipped version live
 * in UserDefaults, and changes to them return through defaultsChanged. A found update becomes the
 * session until the user's choice comes back through reply or a later check finds nothing; while
 * it is shown, new checks bring its window forward instead. setChecking keeps m_checking and the
 * can-check flag in step, emitting only on a real change.
 */
#include "platform/updates/Updater.h"

#include "platform/Log.h"
#include "platform/Workspace.h"
#include "platform/store/UserDefaults.h"
#include "platform/updates/BundleInfo.h"
#include "platform/updates/VersionComparator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

const QString Updater::kFeedUrlKey = QStringLiteral("updateFeedURL");
const QString Updater::kAutomaticChecksKey = QStringLiteral("automaticallyChecksForUpdates");
const QString Updater::kLastCheckKey = QStringLiteral("lastUpdateCheckDate");
const QString Updater::kSkippedVersionKey = QStringLiteral("skippedUpdateVersion");

namespace {

// Qt's transfer timeout counts only idle time, so any arriving data resets it.
constexpr int kTransferTimeoutMs = 60 * 1000; // a server that never answers must not block checks
// A server that trickles is never idle for long: the whole check has a deadline too.
constexpr std::chrono::milliseconds kCheckDeadline = std::chrono::seconds(60);
// Used by feedUrl when UserDefaults holds no address.
constexpr auto kBuiltInFeedUrl = BQ_UPDATE_FEED_URL;

bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

Updater::Updater(const QVariantMap& info, UserDefaults& defaults, UpdateUserDriver* driver,
                 UpdateUserDriverDelegate* delegate, QObject* parent)
    : QObject(parent), m_info(info), m_defaults(defaults), m_driver(driver), m_delegate(delegate),
      m_network(new QNetworkAccessManager(this)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Updater::checkForUpdatesInBackground);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kCheckDeadline);
    // m_overdue is set before the abort so that finishCheck, which tests it before reply->error(),
    // reports the timeout rather than a cancelled transfer.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_overdue = true;
        if (m_reply)
            m_reply->abort();
    });
    connect(&m_defaults, &UserDefaults::changed, this, &Updater::defaultsChanged);
    // Seeds the last announced value so the first setChecking emits only if the flag really
    // differs.
    m_lastCanCheck = canCheckForUpdates();
}

Updater::~Updater() {
    if (m_reply)
        m_reply->abort();
}

void Updater::setCheckDeadline(std::chrono::milliseconds deadline) {
    m_deadline.setInterval(deadline);
}

// scheduleNextCheck stops the timer until m_started is set, so settings changes made before start
// schedule nothing.
void Updater::start() {
    m_started = true;
    scheduleNextCheck();
}

bool Updater::canCheckForUpdates() const {
    return !m_checking && hasFeed();
}

bool Updater::hasFeed() const {
    return isWebUrl(feedUrl());
}

bool Updater::automaticallyChecksForUpdates() const {
    return m_defaults.value(kAutomaticChecksKey, true).toBool();
}

void Updater::setAutomaticallyChecksForUpdates(bool on) {
    m_defaults.setValue(kAutomaticChecksKey, on);
}

QUrl Updater::feedUrl() const {
    const QString stored =
        m_defaults.value(kFeedUrlKey, QString::fromUtf8(kBuiltInFeedUrl)).toString();
    // Strict parsing of the trimmed text: a malformed stored address gives an invalid URL, and
    // isWebUrl then rejects it.
    return QUrl(stored.trimmed(), QUrl::StrictMode);
}

void Updater::setFeedUrl(const QUrl& url) {
    m_defaults.setValue(kFeedUrlKey, url.toString());
}

std::optional<QDateTime> Updater::lastUpdateCheckDate() const {
    const QDateTime date =
        QDateTime::fromString(m_defaults.value(kLastCheckKey).toString(), Qt::ISODate);
    // A missing or unreadable date gives none, which scheduleNextCheck treats as due at once.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QString> Updater::skippedVersion() const {
    const QString version = m_defaults.value(kSkippedVersionKey).toString();
    return version.isEmpty() ? std::nullopt : std::optional(version);
}

void Updater::defaultsChanged(const QString& key) {
    if (key == kAutomaticChecksKey) {
        emit automaticallyChecksForUpdatesChanged(automaticallyChecksForUpdates());
        scheduleNextCheck();
    } else if (key == kFeedUrlKey) {
        // A new address can flip hasFeed; passing the unchanged m_checking only recomputes the
        // flag and emits if it differs.
        setChecking(m_checking); // re-announces the can-check flag
    }
}

void Updater::checkForUpdates() {
    if (m_session && m_sessionShown) {
        // The update window is open already: bring it forward instead of checking again.
        if (m_driver)
            m_driver->showUpdateInFocus();
        if (m_delegate)
            m_delegate->didReceiveUserAttention(*m_session);
        return;
    }
    beginCheck(true);
}

void Updater::checkForUpdatesInBackground() {
    if (m_checking || (m_session && m_sessionShown)) {
        scheduleNextCheck();
        return;
    }
    beginCheck(false);
}

void Updater::beginCheck(bool userInitiated) {
    // Returns silently while a check runs or without a feed, even for a user-initiated check.
    if (!canCheckForUpdates())
        return;
    QNetworkRequest request(feedUrl());
    request.setTransferTimeout(kTransferTimeoutMs);
    // For example "Brindlequay/2.3", or "Brindlequay/0" when the info has no short version.
    request.setHeader(
        QNetworkRequest::UserAgentHeader,
        QStringLiteral("Brindlequay/%1")
            .arg(BundleInfo::string(m_info, QStringLiteral("CFBundleShortVersionString"))
                     .value_or(QStringLiteral("0"))));
    QNetworkReply* reply = m_network->get(request);
    // The network thread reads no further ahead than the largest feed: an endless or
    // oversized body stops at the limit, where the reply is aborted.
    reply->setReadBufferSize(kMaxFeedBytes + 1);
    // A QPointer, so the deadline handler sees null once the reply has been deleted.
    m_reply = reply;
    setChecking(true);

    // Cleared before the deadline starts, so an earlier check's timeout cannot mark this one.
    m_overdue = false;
    m_deadline.start();

    // Shared because the three handlers below outlive this call and must see the same body and
    // flag.
    auto tooLarge = std::make_shared<bool>(false);
    auto body = std::make_shared<QByteArray>();
    // Aborts at most once; the abort still ends in finished, where finishCheck reports the size.
    auto guard = [reply, tooLarge](qint64 size) {
        if (size > kMaxFeedBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, guard] {
        // A declared Content-Length refuses an oversized feed before its body arrives; with no
        // header toLongLong gives 0 and nothing happens.
        guard(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, guard, tooLarge] {
        if (*tooLarge)
            return;
        // Reads no more than the limit plus one byte in total: with exactly kMaxFeedBytes held it
        // reads one byte, and guard then aborts.
        body->append(reply->read(kMaxFeedBytes + 1 - body->size()));
        guard(body->size());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge, userInitiated] {
        // Takes any data still buffered when the transfer ends, unless the size limit already
        // tripped.
        if (!*tooLarge && reply->isOpen())
            body->append(reply->read(kMaxFeedBytes + 1 - body->size()));
        finishCheck(reply, *body, *tooLarge, userInitiated);
    });
}

void Updater::finishCheck(QNetworkReply* reply, const QByteArray& body, bool tooLarge,
                          bool userInitiated) {
    // Deferred, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    m_deadline.stop();
    // Recorded for failed checks too, so a broken feed is retried after the interval rather than
    // at once.
    m_defaults.setValue(kLastCheckKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    setChecking(false);
    // Size and deadline are tested before reply->error(), since both end in an abort that shows up
    // as an error too.
    if (tooLarge || body.size() > kMaxFeedBytes) {
        failed(QStringLiteral("The update feed is larger than an update feed can be."),
               userInitiated);
    } else if (m_overdue) {
        failed(QStringLiteral("The update feed took too long to load."), userInitiated);
    } else if (reply->error() != QNetworkReply::NoError) {
        failed(QStringLiteral("The update feed could not be loaded: %1").arg(reply->errorString()),
               userInitiated);
    } else if (const auto items = Appcast::parse(body); !items) {
        failed(QStringLiteral("The update feed could not be read."), userInitiated);
    } else if (const AppcastItem* update = newestUpdate(*items, userInitiated)) {
        foundUpdate(*update, userInitiated);
    } else {
        noUpdate(userInitiated);
    }
    scheduleNextCheck();
    emit checkFinished();
}

const AppcastItem* Updater::newestUpdate(const QList<AppcastItem>& items,
                                         bool userInitiated) const {
    // A build without CFBundleVersion compares as "0", so any positive feed version counts as
    // newer.
    const QString current =
        BundleInfo::string(m_info, QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("0"));
    const AppcastItem* best = nullptr;
    for (const AppcastItem& item : items) {
        // Strictly greater, so among equal versions the first item in the feed wins.
        if (compareVersions(item.version, current) > 0 &&
            (!best || compareVersions(item.version, best->version) > 0))
            best = &item;
    }
    // Only scheduled checks honour the skip, and it hides anything not newer: skipped "2.1" hides
    // "2.1" but not "2.2".
    const bool skipped = best && !userInitiated && skippedVersion() &&
                         compareVersions(best->version, *skippedVersion()) <= 0;
    return skipped ? nullptr : best;
}

void Updater::foundUpdate(const AppcastItem& item, bool userInitiated) {
    const UpdateState state{userInitiated};
    // Shown now when the user asked, no delegate exists, the delegate lacks gentle reminders, or
    // the delegate says to show it.
    const bool showNow = userInitiated || !m_delegate ||
                         !m_delegate->supportsGentleScheduledUpdateReminders() ||
                         m_delegate->shouldHandleShowingScheduledUpdate(item, false);
    // Kept even when not shown, so sessionInProgress reports a waiting update.
    m_session = item;
    m_sessionShown = showNow && m_driver;
    if (m_delegate)
        m_delegate->willHandleShowingUpdate(showNow, item, state);
    if (!m_sessionShown)
        return; // waiting for the user to ask; the program shows that it waits
    const QString current = BundleInfo::string(m_info, QStringLiteral("CFBundleShortVersionString"))
                                .value_or(QString());
    // The reply callback does nothing once the Updater is gone.
    QPointer<Updater> self(this);
    m_driver->showUpdateFound(item, current, [self](UpdateChoice choice) {
        if (self)
            self->reply(choice);
    });
    if (userInitiated && m_delegate)
        m_delegate->didReceiveUserAttention(item);
}

void Updater::noUpdate(bool userInitiated) {
    // An earlier waiting or shown update no longer applies when the feed has nothing newer.
    if (m_session)
        endSession();
    if (userInitiated && m_driver)
        m_driver->showUpToDate(
            BundleInfo::string(m_info, QStringLiteral("CFBundleShortVersionString"))
                .value_or(QString()));
}

void Updater::failed(const QString& message, bool userInitiated) {
    printLine(QStringLiteral("Update check failed: ") + message);
    // Scheduled failures are only logged.
    if (userInitiated && m_driver)
        m_driver->showUpdaterError(message);
}

void Updater::reply(UpdateChoice choice) {
    // Ignores a choice when no shown session remains, such as a second call after endSession.
    if (!m_session || !m_sessionShown)
        return;
    switch (choice) {
    case UpdateChoice::Download:
        Workspace::openUrl(m_session->downloadUrl);
        break;
    case UpdateChoice::Skip:
        // Read back by newestUpdate on later scheduled checks.
        m_defaults.setValue(kSkippedVersionKey, m_session->version);
        break;
    case UpdateChoice::RemindLater:
        break;
    }
    // Every choice ends the session, RemindLater included; the next scheduled check can find the
    // same update again.
    endSession();
}

void Updater::endSession() {
    m_session.reset();
    m_sessionShown = false;
    if (m_delegate)
        m_delegate->willFinishUpdateSession();
}

void Updater::scheduleNextCheck() {
    if (!m_started || !automaticallyChecksForUpdates()) {
        m_timer.stop();
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<QDateTime> last = lastUpdateCheckDate();
    qint64 waitSeconds = 0;
    // Last check 20 hours ago waits 86400 − 72000 = 14400 s; a future-dated last check or none
    // waits 0 s and checks at once.
    if (last && *last <= now)
        waitSeconds = std::max<qint64>(0, kCheckIntervalSeconds - last->secsTo(now));
    m_timer.start(std::chrono::seconds(waitSeconds));
}

void Updater::setChecking(bool checking) {
    m_checking = checking;
    const bool canCheck = canCheckForUpdates();
    if (canCheck != m_lastCanCheck) {
        m_lastCanCheck = canCheck;
        emit canCheckForUpdatesChanged(canCheck);
    }
}
