/*
 * Runs a private dbus-daemon as the session bus, serves a scripted GlobalShortcuts portal on it
 * from its own thread, and drives PortalHotkeyBackend against it. FakePortal records every call,
 * holds the current session path and the bound id-to-trigger map, and answers each request with a
 * request path followed by a Response signal. Tests reset it first, then change its flags and read
 * its fields only while holding its mutex, since the portal thread writes them. The kdeStyle flag
 * decides whether shortcuts are taken from CreateSession or from BindShortcuts, so the data-driven
 * tests cover both ways of binding.
 */
#include "platform/hotkeys/PortalHotkeyBackend.h"
#include "platform/keys/KeyEvent.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

namespace {

// One (id, properties) entry of a shortcut list; the two operators marshal it as a D-Bus structure
// of a string and a string-to-variant map.
struct Listed {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Listed& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Listed& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// Registers Listed with Qt's type system so QVariant can hold it and QList<Listed> can be
// registered with D-Bus.
Q_DECLARE_METATYPE(Listed)

namespace {

// Object path and interface the Activated signal is sent from.
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// A stand-in for the desktop portal on a private bus: answers the calls the backend
// makes and records them. It takes the shortcuts where the portal being played does:
// KDE's (Plasma 5.27) only from CreateSession's "shortcuts" option, its BindShortcuts
// opening System Settings and answering with an empty list; others only in BindShortcuts.
class FakePortal : public QDBusVirtualObject {
public:
    // Every reply and signal goes out on this connection, the one that owns the portal's service
    // name.
    explicit FakePortal(QDBusConnection connection) : m_connection(std::move(connection)) {}

    // Introspection returns nothing; calls are dispatched in handleMessage by member name alone,
    // whatever interface they name.
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        // Runs on the portal thread; the lock guards the fields tests read from the main thread.
        // Every member is recorded in calls, even one left unhandled.
        QMutexLocker lock(&mutex);
        const QString member = message.member();
        calls << member;
        if (member == QLatin1String("Get")) {
            // Answers every property read with the unsigned value 1, whichever property was asked
            // for.
            m_connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
        } else if (member == QLatin1String("Register")) {
            registeredAppId = message.arguments().value(0).toString();
            m_connection.send(message.createReply());
        } else if (member == QLatin1String("CreateSession")) {
            // Options are argument 0; their handle_token names the request path the Response is
            // sent on.
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
            const QString token = options.value(QStringLiteral("handle_token")).toString();
            // A refusal answers with code 2 and no results, and no session is made.
            if (refuseSessions) {
                respond(message, token, {}, 2);
                return true;
            }
            // Session path from the caller's unique name and its token, e.g. sender :1.42 with
            // token s1 gives .../session/1_42/s1.
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(senderPart(message),
                               options.value(QStringLiteral("session_handle_token")).toString());
            bound.clear();
            // In kdeStyle mode this is the only place shortcuts are taken.
            if (kdeStyle)
                take(options.value(QStringLiteral("shortcuts")).value<QDBusArgument>());
            respond(message, token, {{QStringLiteral("session_handle"), session}});
        } else if (member == QLatin1String("BindShortcuts")) {
            // Shortcuts are argument 1 and options argument 3.
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(3));
            const QString token = options.value(QStringLiteral("handle_token")).toString();
            if (kdeStyle) {
                // In kdeStyle mode the call leaves bound unchanged and only sets this flag, so
                // tests asserting it stays false show the backend never called BindShortcuts
                // there.
                systemSettingsOpened = true;
                respond(message, token, {{QStringLiteral("shortcuts"), listOf({})}});
                return true;
            }
            // Otherwise each call replaces the whole bound set with the list given.
            bound.clear();
            take(message.arguments().value(1).value<QDBusArgument>());
            respond(message, token, {{QStringLiteral("shortcuts"), listOf(bound)}});
        } else if (member == QLatin1String("ListShortcuts")) {
            // Options are argument 1; the answer is the current bound map.
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
            respond(message, options.value(QStringLiteral("handle_token")).toString(),
                    {{QStringLiteral("shortcuts"), listOf(bound)}});
        } else if (member == QLatin1String("Close")) {
            // Only closing the current session clears what is bound; closing another path is
            // answered and ignored.
            if (message.path() == session) {
                session.clear();
                bound.clear();
            }
            m_connection.send(message.createReply());
        } else {
            // Unknown members are left unhandled.
            return false;
        }
        return true;
    }

    QMap<QString, QString> boundNow() {
        // Returns a copy taken under the lock, so QTRY polling from the main thread sees a
        // consistent map.
        QMutexLocker lock(&mutex);
        return bound;
    }

    void activate(const QString& id) {
        QMutexLocker lock(&mutex);
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("Activated"));
        // Activated carries the session path, the id, a timestamp of 0 and empty options.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0)
               << QVariantMap{};
        m_connection.send(signal);
    }

    void reset(bool kde) {
        // registeredAppId is not cleared here.
        QMutexLocker lock(&mutex);
        kdeStyle = kde;
        refuseSessions = false;
        keptByDesktop.clear();
        calls.clear();
        bound.clear();
        session.clear();
        systemSettingsOpened = false;
    }

    QMutex mutex;
    bool kdeStyle = false;
    bool refuseSessions = false;
    QStringList keptByDesktop; // triggers listed without a trigger, as KDE lists them
    QStringList calls;
    QString registeredAppId;
    QString session;
    QMap<QString, QString> bound; // id -> trigger
    bool systemSettingsOpened = false;

private:
    static QString senderPart(const QDBusMessage& message) {
        // mid(1) drops the ':' of the unique name and dots become underscores: :1.42 gives 1_42.
        QString sender = message.service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    // Reads an array of (id, properties) structures; a repeated id keeps the last trigger, and a
    // trigger listed in keptByDesktop is stored as empty.
    void take(const QDBusArgument& list) {
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            const QString trigger =
                properties.value(QStringLiteral("preferred_trigger")).toString();
            bound.insert(id, keptByDesktop.contains(trigger) ? QString() : trigger);
        }
        list.endArray();
    }

    // The answer's list: each id with its trigger as the desktop writes it ("" for none).
    static QVariant listOf(const QMap<QString, QString>& shortcuts) {
        QList<Listed> list;
        for (auto it = shortcuts.constBegin(); it != shortcuts.constEnd(); ++it)
            list.append(Listed{it.key(), {{QStringLiteral("trigger_description"), it.value()}}});
        return QVariant::fromValue(list);
    }

    // Answers with the request's path and, like a real portal, the Response right after.
    void respond(const QDBusMessage& message, const QString& token, const QVariantMap& results,
                 uint code = 0) {
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(senderPart(message), token);
        // The reply carries the request path first, and the Response signal on that path follows
        // it.
        m_connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // code is 0 unless given; a refused CreateSession passes 2.
        response << code << results;
        m_connection.send(response);
    }

    QDBusConnection m_connection;
};

} // namespace

class TestPortalHotkeys : public QObject {
    Q_OBJECT

    QProcess bus;
    QThread portalThread;
    FakePortal* portal = nullptr;

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("needs dbus-daemon");
        // --print-address writes the bus address as one line on standard output, and --nofork
        // keeps the daemon as this child so kill ends it.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
        QVERIFY(bus.waitForReadyRead(10000));
        const QByteArray address = bus.readLine().trimmed();
        // Set before any backend exists, so the backend's session bus is this private one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // A second, named connection gives the portal its own unique name on the bus, distinct
        // from the backend's connection.
        QDBusConnection portalBus =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        portal = new FakePortal(portalBus);
        // The backend makes blocking calls from the main thread; the portal answers from its own.
        portal->moveToThread(&portalThread);
        portalThread.start();
        // The portal's answers carry QList<Listed>, so both types are registered with D-Bus.
        qDBusRegisterMetaType<Listed>();
        qDBusRegisterMetaType<QList<Listed>>();
        // Sessions live below the portal's path.
        QVERIFY(portalBus.registerVirtualObject(kPath, portal, QDBusConnection::SubPath));
        // Claims the well-known name the backend sends its portal calls to.
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void cleanupTestCase() {
        // The portal thread is stopped and waited for before the daemon is killed.
        portalThread.quit();
        portalThread.wait();
        bus.kill();
        bus.waitForFinished();
    }

    void triggerTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("trigger");
        // The rows map Control to LOGO, Option to ALT and Command to CTRL, with key names in lower
        // case.
        QTest::newRow("Control-Space")
            << int(KeyEvent::Space) << quint64(KeyEvent::Control) << "LOGO+space";
        QTest::newRow("Option-S") << int(KeyEvent::S) << quint64(KeyEvent::Option) << "ALT+s";
        QTest::newRow("Command-Shift-K")
            << int(KeyEvent::K) << quint64(KeyEvent::Command | KeyEvent::Shift) << "CTRL+SHIFT+k";
        QTest::newRow("F5") << 96 << quint64(KeyEvent::Command) << "CTRL+F5";
        QTest::newRow("punctuation") << 33 << quint64(KeyEvent::Option) << "ALT+bracketleft";
        // Code 200 yields an empty text; keysymForKeyCode also has no entry for it.
        QTest::newRow("no key") << 200 << quint64(KeyEvent::Option) << "";
    }
    void triggerTexts() {
        QFETCH(int, code);
        QFETCH(quint64, flags);
        QFETCH(QString, trigger);
        QCOMPARE(PortalHotkeyBackend::triggerText(Shortcut{quint16(code), flags}), trigger);
    }

    // Both kinds of portal end up binding what is wanted; KDE's System Settings never
    // opens, and a change reaches the portal as the first binding did.
    void boundWhereThePortalTakesThem_data() {
        QTest::addColumn<bool>("kde");
        QTest::newRow("shortcuts given with the session (KDE)") << true;
        QTest::newRow("shortcuts bound in the session") << false;
    }
    void boundWhereThePortalTakesThem() {
        QFETCH(bool, kde);
        portal->reset(kde);
        auto backend = PortalHotkeyBackend::create(QStringLiteral("brindlequay"));
        QVERIFY(backend);
        {
            QMutexLocker lock(&portal->mutex);
            // Register has been answered by the time create returns.
            QCOMPARE(portal->registeredAppId, QStringLiteral("brindlequay"));
        }
        QSignalSpy problems(backend.get(), &HotkeyBackend::problemChanged);
        // A recorder's pause and its end, in one turn, reach the portal as one change.
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::Space, KeyEvent::Control});
        backend->bind(QStringLiteral("launch"), std::nullopt);
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::Space, KeyEvent::Control});
        const QMap<QString, QString> launchOnly{{QStringLiteral("launch"), "LOGO+space"}};
        // QTRY polls while running the event loop, so the backend's pending work and the portal's
        // replies get processed; only launch with LOGO+space must end up bound.
        QTRY_COMPARE_WITH_TIMEOUT(portal->boundNow(), launchOnly, 10000);

        QSignalSpy activated(backend.get(), &HotkeyBackend::activated);
        portal->activate(QStringLiteral("launch"));
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("launch"));

        // In kdeStyle mode bound changes only on CreateSession, so reaching otherOnly there shows
        // the change opened a new session; otherwise it went through BindShortcuts.
        backend->bind(QStringLiteral("other"), Shortcut{KeyEvent::F, KeyEvent::Option});
        backend->bind(QStringLiteral("launch"), std::nullopt);
        const QMap<QString, QString> otherOnly{{QStringLiteral("other"), "ALT+f"}};
        QTRY_COMPARE_WITH_TIMEOUT(portal->boundNow(), otherOnly, 10000);
        portal->activate(QStringLiteral("other"));
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.at(1).at(0).toString(), QStringLiteral("other"));

        QCOMPARE(backend->problem(QStringLiteral("other")), std::nullopt);
        QVERIFY(problems.isEmpty());
        QMutexLocker lock(&portal->mutex);
        QVERIFY(!portal->systemSettingsOpened);
        if (!kde)
            QCOMPARE(portal->calls.count(QStringLiteral("CreateSession")), 1);
    }

    // A hotkey the portal leaves without a trigger is declined, under its recorder and on
    // standard output; another combination, bound, clears it.
    void declinedHotkeyIsAProblem_data() { boundWhereThePortalTakesThem_data(); }
    void declinedHotkeyIsAProblem() {
        QFETCH(bool, kde);
        portal->reset(kde);
        {
            QMutexLocker lock(&portal->mutex);
            // The desktop keeps LOGO+space, so launch, bound to Control-Space, comes back with no
            // trigger, while other's ALT+f is untouched.
            portal->keptByDesktop = QStringList{QStringLiteral("LOGO+space")};
        }
        auto backend = PortalHotkeyBackend::create(QStringLiteral("brindlequay"));
        QVERIFY(backend);
        QSignalSpy problems(backend.get(), &HotkeyBackend::problemChanged);
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::Space, KeyEvent::Control});
        backend->bind(QStringLiteral("other"), Shortcut{KeyEvent::F, KeyEvent::Option});
        QTRY_VERIFY_WITH_TIMEOUT(!problems.isEmpty(), 10000);
        QCOMPARE(problems.at(0).at(0).toString(), QStringLiteral("launch"));
        // A missing trigger gives Declined with both other fields empty.
        const HotkeyProblem declined{HotkeyProblem::Kind::Declined, {}, {}};
        QCOMPARE(backend->problem(QStringLiteral("launch")), declined);
        QCOMPARE(backend->problem(QStringLiteral("other")), std::nullopt);

        problems.clear();
        // Command-K becomes CTRL+k, which the desktop does not keep, so the problem goes away and
        // problemChanged fires again.
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::K, KeyEvent::Command});
        QTRY_VERIFY_WITH_TIMEOUT(!problems.isEmpty(), 10000);
        QCOMPARE(backend->problem(QStringLiteral("launch")), std::nullopt);
        QMutexLocker lock(&portal->mutex);
        QVERIFY(!portal->systemSettingsOpened);
    }

    // A portal that refuses the session declines every hotkey; the next change asks again,
    // and a session granted then takes the problem away.
    void refusedSessionDeclinesAll() {
        // kdeStyle mode, with every CreateSession answered with code 2 until refuseSessions is
        // cleared.
        portal->reset(true);
        {
            QMutexLocker lock(&portal->mutex);
            portal->refuseSessions = true;
        }
        auto backend = PortalHotkeyBackend::create(QStringLiteral("brindlequay"));
        QVERIFY(backend);
        QSignalSpy problems(backend.get(), &HotkeyBackend::problemChanged);
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::Space, KeyEvent::Control});
        QTRY_VERIFY_WITH_TIMEOUT(!problems.isEmpty(), 10000);
        QCOMPARE(backend->problem(QStringLiteral("launch")),
                 (HotkeyProblem{HotkeyProblem::Kind::Declined, {}, {}}));
        QCOMPARE(backend->problem(QStringLiteral("other")), std::nullopt); // nothing to bind

        {
            QMutexLocker lock(&portal->mutex);
            portal->refuseSessions = false;
        }
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::K, KeyEvent::Command});
        // A non-empty trigger for launch means a later CreateSession was granted.
        QTRY_VERIFY_WITH_TIMEOUT(!portal->boundNow().value(QStringLiteral("launch")).isEmpty(),
                                 10000);
        // The problem is cleared only once that answer is handled, so it too is polled.
        QTRY_COMPARE_WITH_TIMEOUT(backend->problem(QStringLiteral("launch")), std::nullopt, 10000);
    }
};

QTEST_MAIN(TestPortalHotkeys)
#include "PortalHotkeysTest.moc"
