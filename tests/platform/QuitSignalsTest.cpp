#include "platform/QuitSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

class QuitSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void signalsArriveOnTheEventLoop_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM (logout)") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalsArriveOnTheEventLoop() {
        QFETCH(int, number);
        {
            QuitSignals quitSignals;
            QVERIFY(quitSignals.isInstalled());
            QVERIFY(!quitSignals.hasReceived());
            QSignalSpy received(&quitSignals, &QuitSignals::received);
            QCOMPARE(::raise(number), 0); // the process lives on
            QTRY_COMPARE(received.size(), 1);
            QCOMPARE(received.first().first().toInt(), number);
            QVERIFY(quitSignals.hasReceived());
        }
        // Gone: the signal's default action is back.
        struct sigaction action = {};
        QCOMPARE(::sigaction(number, nullptr, &action), 0);
        QVERIFY(action.sa_handler == SIG_DFL);
    }

    // A signal read before anything listened (as by a nested event loop while the
    // program comes up) is still known afterwards.
    void aSignalNobodyHeardStillCounts() {
        QuitSignals quitSignals;
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_VERIFY(quitSignals.hasReceived());
    }
};

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "QuitSignalsTest.moc"
