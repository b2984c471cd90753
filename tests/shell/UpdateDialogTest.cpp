/*
 * Tests UpdateDialog and UpdateDialogDriver. Every way of answering a dialog, whether by button,
 * closing or Escape, must emit chosen exactly once, and then the dialog deletes itself. The driver
 * keeps one dialog at a time: showing a new one closes the old one without running the old
 * callback.
 */
#include "shell/updates/UpdateDialog.h"
#include "shell/updates/UpdateDialogDriver.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

namespace {

// A fixed update whose release notes are HTML with the plain text "Faster search".
AppcastItem update() {
    AppcastItem item;
    item.version = QStringLiteral("200");
    item.displayVersion = QStringLiteral("2.0");
    item.releaseNotes = QStringLiteral("<p>Faster <b>search</b></p>");
    item.downloadUrl = QUrl(QStringLiteral("https://example.org/b.tar.gz"));
    return item;
}

} // namespace

// Registers UpdateChoice with the meta-type system so it can be a data column.
Q_DECLARE_METATYPE(UpdateChoice)

class TestUpdateDialog : public QObject {
    Q_OBJECT

private slots:
    void eachAnswerOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<UpdateChoice>("choice");
        QTest::newRow("Download") << "Download" << UpdateChoice::Download;
        QTest::newRow("Remind Me Later") << "Remind Me Later" << UpdateChoice::RemindLater;
        QTest::newRow("Skip This Version") << "Skip This Version" << UpdateChoice::Skip;
        // Closing the window and pressing Escape both count as Remind Me Later, not as a missing
        // answer.
        QTest::newRow("closing the window") << "close" << UpdateChoice::RemindLater;
        QTest::newRow("Escape") << "Escape" << UpdateChoice::RemindLater;
    }
    void eachAnswerOnce() {
        QFETCH(QString, how);
        QFETCH(UpdateChoice, choice);
        // Created on the heap and never deleted here, because the dialog must delete itself after
        // answering; the QPointer turns null when it does.
        auto* dialog = new UpdateDialog(update(), QStringLiteral("1.0"));
        QPointer<UpdateDialog> guard(dialog);
        QList<UpdateChoice> chosen;
        connect(dialog, &UpdateDialog::chosen, this, [&](UpdateChoice c) { chosen << c; });
        dialog->show();
        if (how == QLatin1String("close")) {
            dialog->close();
        } else if (how == QLatin1String("Escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            const auto buttons = dialog->findChildren<QPushButton*>();
            // Finds the button by its exact text, so renaming a button fails this row.
            auto it = std::find_if(buttons.begin(), buttons.end(),
                                   [&](QPushButton* b) { return b->text() == how; });
            QVERIFY(it != buttons.end());
            QTest::mouseClick(*it, Qt::LeftButton);
        }
        // The list must hold exactly one answer, which rules out answering twice, for example on
        // click and again on close.
        QCOMPARE(chosen, QList<UpdateChoice>{choice});
        QTRY_VERIFY(guard.isNull()); // the window goes away with its answer
    }

    void showsVersionsAndNotes() {
        UpdateDialog dialog(update(), QStringLiteral("1.0"));
        const auto browsers = dialog.findChildren<QTextBrowser*>();
        QCOMPARE(browsers.size(), 1);
        QCOMPARE(browsers.first()->toPlainText(), QStringLiteral("Faster search"));
        QVERIFY(dialog.downloadButton()->isDefault());
    }

    void aNewWindowEndsTheOldWindowsSession() {
        UpdateDialogDriver driver;
        QList<int> replies;
        // Each call gets its own callback, so the recorded numbers show which window answered.
        driver.showUpdateFound(update(), QStringLiteral("1.0"),
                               [&](UpdateChoice) { replies << 1; });
        QPointer<UpdateDialog> first = driver.dialog();
        driver.showUpdateFound(update(), QStringLiteral("1.0"),
                               [&](UpdateChoice) { replies << 2; });
        // The first dialog must be gone and its callback silent; only the skip click on the second
        // window records 2.
        QTRY_VERIFY(first.isNull());
        QVERIFY(replies.isEmpty()); // closing the old window answers nothing
        driver.dialog()->skipButton()->click();
        QCOMPARE(replies, QList<int>{2});
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "UpdateDialogTest.moc"
