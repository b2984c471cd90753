/*
 * Checks that copying a file to the clipboard fails with a ClipboardError of code 2 and its fixed
 * message when nothing can be written.
 */
#include "core/File.h"

#include <QTest>

// Without a desktop session there is no clipboard to write to.
class ClipboardFailureTest : public QObject {
    Q_OBJECT
private slots:
    void failedWriteRaisesClipboardError() {
        const File file(QStringLiteral("a"), QStringLiteral("/tmp/a"), false, {}, {});
        const auto error = copyToClipboard(file);
        QVERIFY(error);
        QCOMPARE(error->domain, QStringLiteral("ClipboardError"));
        QCOMPARE(error->code, 2);
        QCOMPARE(error->localizedDescription(), QStringLiteral("Failed to write to clipboard."));
    }
};

// QTEST_GUILESS_MAIN runs the test under a core application with no GUI.
QTEST_GUILESS_MAIN(ClipboardFailureTest)
#include "ClipboardFailureTest.moc"
