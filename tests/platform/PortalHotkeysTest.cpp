#include "platform/KeyEvent.h"
#include "platform/PortalHotkeyBackend.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// A stand-in for the desktop portal on a private bus: answers the calls the backend
// makes and records them.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection connection) : m_connection(std::move(connection)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        QMutexLocker lock(&mutex);
        const QString member = message.member();
        calls << member;
        if (member == QLatin1String("Get")) {
            m_connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
        } else if (member == QLatin1String("Register")) {
            registeredAppId = message.arguments().value(0).toString();
            m_connection.send(message.createReply());
        } else if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(senderPart(message),
                               options.value(QStringLiteral("session_handle_token")).toString());
            respond(message, options.value(QStringLiteral("handle_token")).toString(),
                    {{QStringLiteral("session_handle"), session}}, createResponse);
        } else if (member == QLatin1String("BindShortcuts")) {
            bound.clear();
            const QDBusArgument list = message.arguments().value(1).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString id;
                QVariantMap properties;
                list.beginStructure();
                list >> id >> properties;
                list.endStructure();
                bound.insert(id, properties.value(QStringLiteral("preferred_trigger")).toString());
            }
            list.endArray();
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(3));
            respond(message, options.value(QStringLiteral("handle_token")).toString(), {});
        } else {
            return false;
        }
        return true;
    }

    bool isBound(const QString& id) {
        QMutexLocker lock(&mutex);
        return bound.contains(id);
    }

    void activate(const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0)
               << QVariantMap{};
        m_connection.send(signal);
    }

    QMutex mutex;
    QStringList calls;
    QString registeredAppId;
    QString session;
    QMap<QString, QString> bound;
    uint createResponse = 0; // 2: the desktop declines every session

private:
    static QString senderPart(const QDBusMessage& message) {
        QString sender = message.service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    // Answers with the request's path and, like a real portal, the Response right after.
    void respond(const QDBusMessage& message, const QString& token, const QVariantMap& results,
                 uint answer = 0) {
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(senderPart(message), token);
        m_connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << answer << results;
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
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
        QVERIFY(bus.waitForReadyRead(10000));
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QDBusConnection portalBus =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        portal = new FakePortal(portalBus);
        // The backend makes blocking calls from the main thread; the portal answers from its own.
        portal->moveToThread(&portalThread);
        portalThread.start();
        QVERIFY(portalBus.registerVirtualObject(kPath, portal));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void cleanupTestCase() {
        portalThread.quit();
        portalThread.wait();
        bus.kill();
        bus.waitForFinished();
    }

    void triggerTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("Control-Space")
            << int(KeyEvent::Space) << quint64(KeyEvent::Control) << "LOGO+space";
        QTest::newRow("Option-S") << int(KeyEvent::S) << quint64(KeyEvent::Option) << "ALT+s";
        QTest::newRow("Command-Shift-K")
            << int(KeyEvent::K) << quint64(KeyEvent::Command | KeyEvent::Shift) << "CTRL+SHIFT+k";
        QTest::newRow("F5") << 96 << quint64(KeyEvent::Command) << "CTRL+F5";
        QTest::newRow("punctuation") << 33 << quint64(KeyEvent::Option) << "ALT+bracketleft";
        QTest::newRow("no key") << 200 << quint64(KeyEvent::Option) << "";
    }
    void triggerTexts() {
        QFETCH(int, code);
        QFETCH(quint64, flags);
        QFETCH(QString, trigger);
        QCOMPARE(PortalHotkeyBackend::triggerText(Shortcut{quint16(code), flags}), trigger);
    }

    void sessionBindAndActivate() {
        auto backend = PortalHotkeyBackend::create(QStringLiteral("brindlequay"));
        QVERIFY(backend);
        {
            QMutexLocker lock(&portal->mutex);
            QCOMPARE(portal->registeredAppId, QStringLiteral("brindlequay"));
        }
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::Space, KeyEvent::Control});
        QTRY_VERIFY_WITH_TIMEOUT(portal->isBound(QStringLiteral("launch")), 10000);
        {
            QMutexLocker lock(&portal->mutex);
            QCOMPARE(portal->bound.value(QStringLiteral("launch")), QStringLiteral("LOGO+space"));
            QCOMPARE(portal->calls.indexOf(QStringLiteral("CreateSession")) <
                         portal->calls.indexOf(QStringLiteral("BindShortcuts")),
                     true);
        }

        QSignalSpy activated(backend.get(), &HotkeyBackend::activated);
        portal->activate(QStringLiteral("launch"));
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("launch"));

        // A change is bound again in the same session; a released name is left out.
        backend->bind(QStringLiteral("other"), Shortcut{KeyEvent::F, KeyEvent::Option});
        backend->bind(QStringLiteral("launch"), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!portal->isBound(QStringLiteral("launch")), 10000);
        QMutexLocker lock(&portal->mutex);
        QCOMPARE(portal->bound.value(QStringLiteral("other")), QStringLiteral("ALT+f"));
        QCOMPARE(portal->calls.count(QStringLiteral("CreateSession")), 1);
    }

    void declinedSessionIsAProblemOfEachHotkey() {
        portal->mutex.lock();
        portal->createResponse = 2;
        portal->mutex.unlock();
        auto backend = PortalHotkeyBackend::create(QStringLiteral("brindlequay"));
        QVERIFY(backend);
        QSignalSpy changed(backend.get(), &HotkeyBackend::problemChanged);
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::Space, KeyEvent::Control});
        QVERIFY(changed.wait(10000));
        QCOMPARE(backend->problem(QStringLiteral("launch")),
                 (HotkeyProblem{HotkeyProblem::Kind::Declined, {}, {}}));
        QCOMPARE(backend->problem(QStringLiteral("other")), std::nullopt); // nothing to bind

        // The next change asks again; a session granted then takes the problem away.
        portal->mutex.lock();
        portal->createResponse = 0;
        portal->mutex.unlock();
        backend->bind(QStringLiteral("launch"), Shortcut{KeyEvent::K, KeyEvent::Command});
        QTRY_VERIFY_WITH_TIMEOUT(portal->isBound(QStringLiteral("launch")), 10000);
        QCOMPARE(backend->problem(QStringLiteral("launch")), std::nullopt);
    }
};

QTEST_MAIN(TestPortalHotkeys)
#include "PortalHotkeysTest.moc"
