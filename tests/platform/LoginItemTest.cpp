/*
 * Tests the autostart desktop entry that LoginItem keeps under XDG_CONFIG_HOME: enabling writes an
 * application entry with an Exec line, disabling deletes it, Exec paths are made absolute and
 * quoted, and an entry marked Hidden counts as off. Every setEnabled call here is expected to
 * return false while the entry changes as asked, so its result is read as an error flag. Slots run
 * in declaration order, and the first one expects no entry to exist yet.
 */
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class LoginItemTest : public QObject {
    Q_OBJECT

    static QString read() {
        QFile file(LoginItem::desktopFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void entryIsWrittenAndRemoved() {
        QCOMPARE(LoginItem::desktopFilePath(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/brindlequay.desktop");
        QVERIFY(!LoginItem::isEnabled());

        QVERIFY(!LoginItem::setEnabled(true, QStringLiteral("/opt/bq/bin/brindlequay")));
        QVERIFY(LoginItem::isEnabled());
        const QString entry = read();
        QVERIFY(entry.startsWith(QLatin1String("[Desktop Entry]\n")));
        QVERIFY(entry.contains(QLatin1String("\nType=Application\n")));
        QVERIFY(entry.contains(QLatin1String("\nExec=/opt/bq/bin/brindlequay\n")));

        QVERIFY(!LoginItem::setEnabled(false, QString()));
        QVERIFY(!QFile::exists(LoginItem::desktopFilePath()));
        QVERIFY(!LoginItem::isEnabled());
        QVERIFY(!LoginItem::setEnabled(false, QString())); // nothing to remove is fine
    }

    // Exec takes an absolute path, quoted when it holds characters the launcher splits
    // on or expands.
    void execIsAbsoluteAndQuoted_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/brindlequay"
                               << "Exec=/usr/bin/brindlequay";
        QTest::newRow("blank") << "/home/a b/brindlequay"
                               << "Exec=\"/home/a b/brindlequay\"";
        QTest::newRow("dollar") << "/opt/$x/bq"
                                << "Exec=\"/opt/\\\\$x/bq\"";
        QTest::newRow("relative") << "bin/bq"
                                  << "Exec=" +
                                         QFileInfo(QStringLiteral("bin/bq")).absoluteFilePath();
    }
    void execIsAbsoluteAndQuoted() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QVERIFY(!LoginItem::setEnabled(true, program));
        QVERIFY2(read().contains("\n" + exec + "\n"), qPrintable(read()));
    }

    // An entry switched off by the desktop's own settings is not "launch at login".
    void hiddenEntryIsOff() {
        QDir().mkpath(QFileInfo(LoginItem::desktopFilePath()).path());
        QFile file(LoginItem::desktopFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The key is written with spaces around '=', so isEnabled has to read it despite them;
        // Truncate also replaces whatever entry the previous slot left.
        file.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/brindlequay\nHidden = true\n");
        file.close();
        QVERIFY(!LoginItem::isEnabled());
        QVERIFY(!LoginItem::setEnabled(true, QStringLiteral("/usr/bin/brindlequay")));
        // Enabling rewrites the file, after which it counts as on.
        QVERIFY(LoginItem::isEnabled());
    }
};

QTEST_GUILESS_MAIN(LoginItemTest)
#include "LoginItemTest.moc"
