/*
 * Exercises the file views: the icon chosen for a file, the fixed-height headers, the label that
 * shortens in the middle, the header's path tooltip, the preview's replacement of its inner
 * PreviewView, and the text widget with a copy button. Files are built with File::make from a
 * name, a path, a directory flag, an optional size and an optional content type, so most cases
 * need nothing on disk; only the preview test writes a real file, into a QTemporaryDir. Tests that
 * show a widget wait for it to be exposed before sending it events.
 */
#include "core/PathHelpers.h"
#include "platform/widgets/PreviewView.h"
#include "ui/CopyableText.h"
#include "ui/ElidedLabel.h"
#include "ui/FileHeaderSimpleView.h"
#include "ui/FileHeaderView.h"
#include "ui/FileIconView.h"
#include "ui/FilePreviewView.h"
#include "ui/Metrics.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

class FileViewsTest : public QObject {
    Q_OBJECT
private slots:
    void iconFollowsKind_data() {
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<std::optional<ContentType>>("type");
        QTest::addColumn<QString>("symbol");
        // A directory gets the folder symbol whatever its content type; only files go by their
        // type.
        QTest::newRow("folder with a text type")
            << true << std::optional(ContentType::plainText()) << "folder.fill";
        QTest::newRow("folder without a type")
            << true << std::optional<ContentType>() << "folder.fill";
        QTest::newRow("file without a type") << false << std::optional<ContentType>() << "doc.fill";
        QTest::newRow("text file")
            << false << std::optional(ContentType::plainText()) << "doc.text.fill";
    }
    void iconFollowsKind() {
        QFETCH(bool, isDirectory);
        QFETCH(std::optional<ContentType>, type);
        QFETCH(QString, symbol);
        // Name and path play no part in the icon, and the size is left empty.
        FilePtr file = File::make("x", "/tmp/x", isDirectory, std::nullopt, type);
        QCOMPARE(FileIconView::iconInfo(*file).symbolName, symbol);
    }

    // The rows keep their height whatever the font, and long texts keep both ends.
    void headersAreThirtyPixelsAndShortenInTheMiddle() {
        // Over 200 characters, so at 200 pixels wide the label has to shorten it.
        const QString name = QStringLiteral("beginning-") + QString(200, u'x') + "-ending.txt";
        FilePtr file =
            File::make(name, homeDirectoryPath() + "/Documents/" + QString(150, u'd') + "/" + name,
                       false, 10, ContentType::plainText());
        FileHeaderView header(file);
        header.setFont(QFont(header.font().family(), 40));
        // Asked for 100 pixels of height with a 40-point font, the header still stays 30 high, so
        // its height follows neither the font nor the requested size.
        header.resize(300, 100);
        QCOMPARE(header.height(), 30);
        FileHeaderSimpleView simple(file);
        QCOMPARE(simple.sizeHint().height(), 30);

        ElidedLabel label(name);
        label.resize(200, label.sizeHint().height());
        const QString shown = label.shownText();
        QVERIFY(shown.startsWith(QStringLiteral("begin")));
        QVERIFY(shown.endsWith(QStringLiteral(".txt")));
        // The cut falls in the middle and is marked with an ellipsis, so both the start and the
        // .txt extension survive.
        QVERIFY(shown.contains(u'…'));
        // The accessible name keeps the whole name even when the shown text is shortened.
        QCOMPARE(label.accessibleName(), name);
    }

    void headerPathTooltipShowsTheWholeDisplayPath() {
        FilePtr folder = File::make("Work", homeDirectoryPath() + "/Documents/Work", true,
                                    std::nullopt, ContentType::folder());
        FileHeaderView header(folder);
        // At 60 pixels wide the path cannot be drawn in full, yet the tooltip must still hold all
        // of it.
        header.resize(60, 30);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // pathRect gives the area the path is drawn in; the help event is aimed at its centre, as
        // a hovering mouse would send it.
        const QPoint onPath = FileHeaderView::pathRect(header.rect()).center();
        QHelpEvent help(QEvent::ToolTip, onPath, header.mapToGlobal(onPath));
        QApplication::sendEvent(&header, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The home folder shows as ~ and a folder's path ends with a slash.
        QCOMPARE(QToolTip::text(), QStringLiteral("~/Documents/Work/"));
    }

    void everyPreviewUpdateLeavesOnePreview() {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
        f.close();
        FilePtr file = File::make("notes.txt", path, false, 5, ContentType::plainText());
        FilePreviewView preview(file);
        preview.resize(300, 200);
        preview.show();
        QPointer<PreviewView> first = preview.previewView();
        QVERIFY(first);
        preview.updateView();
        preview.setItem(file);
        // Both calls rebuild the preview and the old PreviewView is only scheduled for deletion,
        // so deferred deletes are flushed before checking that the guarded pointer went null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QCOMPARE(preview.findChildren<PreviewView*>().size(), 1);
        // The text kind and the full size may only arrive later, hence the QTRY forms.
        QTRY_COMPARE(preview.previewView()->kind(), PreviewView::Kind::Text);
        QTRY_COMPARE(preview.previewView()->size(), preview.size());
        // A null item leaves no preview at all once deferred deletes are flushed.
        preview.setItem(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(preview.findChildren<PreviewView*>().isEmpty());
    }

    void copyButtonCopiesTheShownTextAndShowsACheckMarkForASecond() {
        // The clipboard starts with other text, so the comparison after the click can only pass if
        // the click wrote to it.
        QApplication::clipboard()->setText(QStringLiteral("something else"));
        CopyableText text(QStringLiteral("~/Documents/report.txt"));
        QCOMPARE(text.copyButton()->toolTip(), QStringLiteral("Copy path"));
        QCOMPARE(text.copyButton()->accessibleName(), QStringLiteral("Copy path"));
        // NoFocus keeps the button out of the Tab chain.
        QCOMPARE(text.copyButton()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(text.label()->toolTip(), QStringLiteral("~/Documents/report.txt"));
        QVERIFY(!text.isCopied());
        text.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("~/Documents/report.txt"));
        QVERIFY(text.isCopied());
        // The copied state ends on its own after a short time; QTRY keeps polling until it does.
        QTRY_VERIFY(!text.isCopied());
    }

    void copyButtonFollowsItsTextAndALongTextIsShortened() {
        CopyableText text(QStringLiteral("~/Documents/report.txt"));
        text.resize(600, 30);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        QCOMPARE(text.label()->shownText(), text.text());
        // Where the full text ends inside the label, in widget coordinates.
        const int textEnd =
            text.label()->x() + text.label()->fontMetrics().horizontalAdvance(text.text());
        QVERIFY(text.copyButton()->x() > textEnd);
        // The button sits just after the text, within two spacing units of it, rather than at the
        // far edge of the 600-pixel widget.
        QVERIFY(text.copyButton()->x() - textEnd <= 2 * Metrics::kSpacing);
        text.setText(QString(200, u'x'));
        QTRY_VERIFY(text.label()->shownText() != text.text());
        // After switching to 200 characters the label elides, and the button still lies wholly
        // inside the widget.
        QVERIFY(text.copyButton()->geometry().right() < text.width());
    }
};

QTEST_MAIN(FileViewsTest)
#include "FileViewsTest.moc"
