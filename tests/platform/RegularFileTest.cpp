// Files the program reads on its own open without blocking, and only when regular.
#include "platform/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Each data row puts a different kind of entry at one path and expects both readStart and open to
// accept only the regular file.
class RegularFileTest : public QObject {
    Q_OBJECT

private slots:
    void onlyRegularFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readable");
        QTest::newRow("regular file") << "file" << true;
        // Under POSIX, opening a FIFO with no writer for reading blocks, so this row hangs if the
        // open waits.
        QTest::newRow("FIFO without a writer") << "fifo" << false;
        QTest::newRow("character device") << "device" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void onlyRegularFilesAreRead() {
        QFETCH(QString, kind);
        QFETCH(bool, readable);
        QTemporaryDir temp;
        QString path = temp.filePath(QStringLiteral("entry"));
        if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("chestnut and more");
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("folder")) {
            path = temp.path();
        }
        // Starts opposite to the expected result, so the check below proves readStart set the flag
        // instead of leaving it.
        bool ok = !readable;
        // At most 8 bytes are read, so the regular file yields the first 8 of the 17 written:
        // chestnut.
        const QByteArray bytes = RegularFile::readStart(path, 8, &ok);
        QCOMPARE(ok, readable);
        QCOMPARE(bytes, readable ? QByteArray("chestnut") : QByteArray());
        QFile file;
        QCOMPARE(RegularFile::open(file, path), readable);
        QCOMPARE(file.isOpen(), readable);
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "RegularFileTest.moc"
