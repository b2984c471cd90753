#pragma once

#include "platform/updates/Appcast.h"
#include "platform/updates/UpdateUserDriver.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class UserDefaults;

// Checks an appcast feed for a newer build. A user-initiated check shows what it found
// through the user driver; a scheduled check (at most once a day while automatic checks
// are on) leaves it to the delegate whether the update is shown at once or only marked
// as waiting.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
public:
    static constexpr qint64 kMaxFeedBytes = 1024 * 1024;
    static constexpr qint64 kCheckIntervalSeconds = 24 * 60 * 60;

    // `info` is the information dictionary whose "CFBundleVersion" is compared with the
    // feed's versions. Driver and delegate may be null.
    Updater(const QVariantMap& info, UserDefaults& defaults, UpdateUserDriver* driver,
            UpdateUserDriverDelegate* delegate, QObject* parent = nullptr);
    ~Updater() override;

    // How long a whole check may take before it fails (60 s unless a test says otherwise).
    void setCheckDeadline(std::chrono::milliseconds deadline);

    // Begins the automatic checks; the first one runs at once when a day has passed.
    void start();
    void checkForUpdates();
    void checkForUpdatesInBackground();

    bool canCheckForUpdates() const;
    // Whether an update feed is configured at all; canCheckForUpdatesChanged tells changes.
    bool hasFeed() const;
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    // The stored address, or the one the program was built with.
    QUrl feedUrl() const;
    void setFeedUrl(const QUrl& url);
    std::optional<QDateTime> lastUpdateCheckDate() const;
    std::optional<QString> skippedVersion() const;
    bool sessionInProgress() const { return m_session.has_value(); }

    static const QString kFeedUrlKey;
    static const QString kAutomaticChecksKey;
    static const QString kLastCheckKey;
    static const QString kSkippedVersionKey;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged(bool on);
    // After every check, with or without a result.
    void checkFinished();

private:
    void beginCheck(bool userInitiated);
    // Ends a check with what the feed delivered: an update, none, or why it failed.
    void finishCheck(QNetworkReply* reply, const QByteArray& body, bool tooLarge,
                     bool userInitiated);
    // The newest item newer than this build; none when a scheduled check finds it skipped.
    const AppcastItem* newestUpdate(const QList<AppcastItem>& items, bool userInitiated) const;
    void foundUpdate(const AppcastItem& item, bool userInitiated);
    void noUpdate(bool userInitiated);
    void failed(const QString& message, bool userInitiated);
    void reply(UpdateChoice choice);
    void endSession();
    void scheduleNextCheck();
    void setChecking(bool checking);
    void defaultsChanged(const QString& key);

    QVariantMap m_info;
    UserDefaults& m_defaults;
    UpdateUserDriver* m_driver;
    UpdateUserDriverDelegate* m_delegate;
    QNetworkAccessManager* m_network;
    QTimer m_timer;
    QTimer m_deadline; // ends a check that takes too long, however it trickles
    QPointer<QNetworkReply> m_reply;
    bool m_checking = false;
    bool m_overdue = false; // the running check passed its deadline
    bool m_started = false;
    bool m_lastCanCheck = false;
    std::optional<AppcastItem> m_session; // the update shown or marked as waiting
    bool m_sessionShown = false;
};
