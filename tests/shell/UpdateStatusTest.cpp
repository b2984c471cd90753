/*
 * Tests UpdateStatusManager, which the updater may call from any thread. The calls only queue a
 * change, which the main event loop applies later, so the state stays the same until events are
 * processed. The applied changes emit updateAvailableChanged before newVersionChanged, and the
 * tests record the order of those signals. A change still queued for a deleted manager is dropped.
 */
#include "shell/updates/UpdateStatusManager.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

namespace {

AppcastItem update(const QString& display) {
    AppcastItem item;
    item.version = display;
    item.displayVersion = display;
    return item;
}

} // namespace

class TestUpdateStatus : public QObject {
    Q_OBJECT

private slots:
    void transitionsHappenOnTheMainQueue() {
        UpdateStatusManager manager;
        QStringList order;
        connect(&manager, &UpdateStatusManager::updateAvailableChanged, this,
                [&] { order << QStringLiteral("available=%1").arg(manager.updateAvailable()); });
        connect(&manager, &UpdateStatusManager::newVersionChanged, this, [&] {
            order << QStringLiteral("version=%1")
                         .arg(manager.newVersion().value_or(QStringLiteral("none")));
        });

        // The updater may call from any thread; nothing changes until the main loop runs.
        std::thread([&] {
            manager.willHandleShowingUpdate(false, update(QStringLiteral("2.0")), UpdateState{});
        }).join();
        QVERIFY(!manager.updateAvailable());
        QTRY_VERIFY(manager.updateAvailable());
        QCOMPARE(manager.newVersion(), QStringLiteral("2.0"));
        // arg on a bool gives 1 or 0, so "available=1" coming before "version=2.0" shows the order
        // of the two signals.
        QCOMPARE(order,
                 QStringList({QStringLiteral("available=1"), QStringLiteral("version=2.0")}));

        // A second announcement only replaces the version.
        order.clear();
        // While an update is already available, only the version changes, so no availability
        // signal is recorded.
        manager.willHandleShowingUpdate(true, update(QStringLiteral("2.1")), UpdateState{true});
        QTRY_COMPARE(manager.newVersion(), QStringLiteral("2.1"));
        QCOMPARE(order, QStringList{QStringLiteral("version=2.1")});

        order.clear();
        // User attention clears both values, again through the event loop, with availability
        // cleared first.
        std::thread([&] { manager.didReceiveUserAttention(update(QStringLiteral("2.1"))); }).join();
        QVERIFY(manager.updateAvailable());
        QTRY_VERIFY(!manager.updateAvailable());
        QCOMPARE(manager.newVersion(), std::nullopt);
        QCOMPARE(order,
                 QStringList({QStringLiteral("available=0"), QStringLiteral("version=none")}));

        manager.markUpdateAvailable(update(QStringLiteral("3.0")));
        QTRY_VERIFY(manager.updateAvailable());
        // Finishing the session clears the flag and the version set by markUpdateAvailable.
        manager.willFinishUpdateSession();
        QTRY_VERIFY(!manager.updateAvailable());
        QCOMPARE(manager.newVersion(), std::nullopt);
    }

    void queuedChangeForAGoneManagerIsDropped() {
        auto* manager = new UpdateStatusManager;
        manager->markUpdateAvailable(update(QStringLiteral("2.0")));
        // The change is still queued when the manager is deleted, so processing events afterwards
        // must drop it, and the shared manager must stay unaffected.
        delete manager;
        QCoreApplication::processEvents(); // must not touch the deleted manager
        QVERIFY(!UpdateStatusManager::shared().updateAvailable());
    }

    void answersTheUpdater() {
        const UpdateStatusManager& manager = UpdateStatusManager::shared();
        // The manager offers gentle reminders and declines to show a scheduled update itself,
        // whatever the second argument is.
        QVERIFY(manager.supportsGentleScheduledUpdateReminders());
        QVERIFY(!manager.shouldHandleShowingScheduledUpdate(update(QStringLiteral("2.0")), true));
        QVERIFY(!manager.shouldHandleShowingScheduledUpdate(update(QStringLiteral("2.0")), false));
    }
};

QTEST_MAIN(TestUpdateStatus)
#include "UpdateStatusTest.moc"
