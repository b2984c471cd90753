// The settings file: anything else in its place is moved aside unread.
#include "platform/store/UserDefaults.h"
#include "../core/StreamCapture.h"
#include "platform/store/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

class UserDefaultsTest : public QObject {
    Q_OBJECT

private slots:
    // A FIFO would block the first read for good: it is reported, moved aside, and the
    // settings start empty and are kept again.
    void fifoInPlaceOfTheSettingsIsMovedAside() {
        const QString path = AppPaths::configDir() + QStringLiteral("/defaults.ini");
        QVERIFY(QDir().mkpath(AppPaths::configDir()));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        StreamCapture capture(stderr, QDir::home().filePath(QStringLiteral("stderr.txt")));
        UserDefaults& defaults = UserDefaults::standard();
        QVERIFY(!defaults.contains(QStringLiteral("hazel")));
        defaults.setValue(QStringLiteral("hazel"), 7);
        const QString errors = capture.finish();

        QVERIFY2(errors.startsWith(QStringLiteral("Error: ")), qPrintable(errors));
        QVERIFY(errors.contains(QStringLiteral("not a regular file")));
        const QStringList aside = QDir(AppPaths::configDir())
                                      .entryList({QStringLiteral("defaults.ini.damaged-*")},
                                                 QDir::AllEntries | QDir::System);
        QCOMPARE(aside.size(), 1);
        QVERIFY(!QFileInfo(AppPaths::configDir() + u'/' + aside.first()).isFile());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(defaults.value(QStringLiteral("hazel")).toInt(), 7);
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "UserDefaultsTest.moc"
