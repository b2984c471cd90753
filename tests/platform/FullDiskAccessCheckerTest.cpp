/*
 * Tests FullDiskAccessChecker::check, which takes folders to probe and the path of a sandbox info
 * file. It reports whether access is granted, which folders were refused and whether the sandbox
 * keeps home out of reach. initTestCase builds one temporary tree for both slots: a readable
 * folder, a folder with every permission removed, a plain file and a path that is never created.
 * noSandbox names a file that does not exist, and the first slot uses it to keep sandbox rules out
 * of the result.
 */
#include "platform/FullDiskAccessChecker.h"

#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class FullDiskAccessCheckerTest : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString readable, unreadable, missing, file;
    const QString noSandbox = QStringLiteral("/nonexistent/.flatpak-info");

private slots:
    void initTestCase() {
        QVERIFY(dropFilePermissionOverride());
        readable = root.filePath(QStringLiteral("readable"));
        unreadable = root.filePath(QStringLiteral("unreadable"));
        missing = root.filePath(QStringLiteral("Applications"));
        file = root.filePath(QStringLiteral("plain.txt"));
        QVERIFY(QDir().mkpath(readable));
        QVERIFY(QDir().mkpath(unreadable));
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // An empty permission set clears every bit, which is what makes this folder a permission
        // error for check.
        QVERIFY(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
    }
    // Owner rights come back so that QTemporaryDir, which deletes its tree when destroyed, can
    // remove the locked folder.
    void cleanupTestCase() {
        QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }

    // Only a permission error is a refusal: a folder that does not exist (a default rule
    // naming a folder this desktop lacks) or a path that is a file refuses nothing.
    void onlyPermissionErrorsCount() {
        const auto granted = FullDiskAccessChecker::check({readable, missing, file}, noSandbox);
        QVERIFY(granted.granted);
        QVERIFY(granted.refusedFolders.isEmpty());

        // Only the unreadable folder is listed, even though the missing one is probed in the same
        // call.
        const auto refused =
            FullDiskAccessChecker::check({readable, unreadable, missing}, noSandbox);
        QVERIFY(!refused.granted);
        QCOMPARE(refused.refusedFolders, QStringList{unreadable});
        // The instructions text must name each refused folder.
        QVERIFY(FullDiskAccessChecker::instructions(refused).contains(unreadable));
    }

    // Each row is a sandbox info file. Access needs home or host in the filesystems key of the
    // Context group, and a :ro suffix still counts; the same key in another group does not.
    void sandboxNeedsHomeOrHostAccess_data() {
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("granted");
        QTest::newRow("home") << "[Application]\nname=x\n[Context]\nfilesystems=home;\n" << true;
        QTest::newRow("host read-only") << "[Context]\nfilesystems=xdg-download;host:ro;\n" << true;
        QTest::newRow("downloads only") << "[Context]\nfilesystems=xdg-download;\n" << false;
        QTest::newRow("no file system access") << "[Context]\nshared=network;\n" << false;
        QTest::newRow("home outside the context group")
            << "[Instance]\nfilesystems=home;\n[Context]\n"
            << false;
    }
    // With one readable folder the outcome depends only on the info file, and sandboxRefusesHome
    // must always be the opposite of granted.
    void sandboxNeedsHomeOrHostAccess() {
        QFETCH(QString, info);
        QFETCH(bool, granted);
        const QString path = root.filePath(QStringLiteral("flatpak-info"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(info.toUtf8());
        out.close();
        const auto result = FullDiskAccessChecker::check({readable}, path);
        QCOMPARE(result.granted, granted);
        QCOMPARE(result.sandboxRefusesHome, !granted);
        // Outside a sandbox there is no settings page that grants file permissions.
        QVERIFY(!FullDiskAccessChecker::privacySettingsCommand(noSandbox));
    }
};

QTEST_GUILESS_MAIN(FullDiskAccessCheckerTest)
#include "FullDiskAccessCheckerTest.moc"
