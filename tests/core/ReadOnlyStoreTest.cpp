// A store in a folder that cannot be written: what it holds is shown, nothing changes.
#include "StreamCapture.h"
#include "core/Favorite.h"
#include "core/PersistenceController.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ReadOnlyStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dropFilePermissionOverride()); }

    // A healthy store whose folder went read-only (and was left without its lock file or
    // journal) is opened read-only: favourites are shown, a change stays in memory, one
    // line says why, and nothing is moved aside.
    void healthyStoreInAReadOnlyFolderIsShown_data() {
        QTest::addColumn<bool>("lockFileLeft");
        QTest::newRow("no lock file") << false;
        QTest::newRow("lock file left behind") << true;
    }
    void healthyStoreInAReadOnlyFolderIsShown() {
        QFETCH(bool, lockFileLeft);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DataModel.sqlite"));
        {
            PersistenceController first(file);
            FavoritePtr f = first.viewContext().insert<Favorite>(Favorite::entityName);
            f->setPath(QStringLiteral("/kept"));
            f->setType(QStringLiteral("file"));
            f->setOrder(0);
            QVERIFY(!first.viewContext().save());
        }
        if (!lockFileLeft)
            QFile::remove(file + QStringLiteral(".lock"));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));

        StreamCapture capture(stderr, QDir::home().filePath(QStringLiteral("stderr.txt")));
        auto store = std::make_unique<PersistenceController>(file);
        const QString errors = capture.finish();
        QCOMPARE(errors.count(u'\n'), 1);
        QVERIFY2(errors.contains(QStringLiteral("cannot be written")), qPrintable(errors));
        QVERIFY(store->container().isReadOnly());
        QVERIFY(!store->container().isInMemory());
        QVERIFY(store->container().movedAsidePath().isEmpty());
        const auto favorites =
            store->viewContext().fetchAs<Favorite>(Favorite::fetchRequest()).value;
        QCOMPARE(favorites.size(), 1);
        QCOMPARE(favorites.first()->path(), QStringLiteral("/kept"));

        FavoritePtr added = store->viewContext().insert<Favorite>(Favorite::entityName);
        added->setPath(QStringLiteral("/later"));
        QVERIFY(store->viewContext().save()); // refused: kept in memory
        QCOMPARE(store->viewContext().count(Favorite::entityName).value, 2);
        store.reset();
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
    }
};

QTEST_GUILESS_MAIN(ReadOnlyStoreTest)
#include "ReadOnlyStoreTest.moc"
