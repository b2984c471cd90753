/*
 * Checks what PreviewView, PreviewPanelWindow and PreviewPanelManager show for files that
 * initTestCase makes once in a temporary folder, with contents read off the UI thread. describe()
 * turns any view into one string, so each data row only pairs a file name with the expected kind
 * and string. The opendir replacement blocks on any path ending in "/hung" until
 * releaseHungFolders() runs, which lets a test keep reader threads busy. cleanupTestCase releases
 * those threads and gives the locked folder its owner permissions back, so the temporary folder
 * can be removed.
 */
#include "core/PreviewPanelManager.h"
#include "platform/ByteCountFormatter.h"
#include "platform/widgets/PreviewPanelWindow.h"
#include "platform/widgets/PreviewView.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using Kind = PreviewView::Kind;
// Lets QTest::addColumn<Kind> and QFETCH carry the enum in data rows.
Q_DECLARE_METATYPE(PreviewView::Kind)

namespace {

// A folder named "hung" behaves as one on a network mount that stopped answering: opening
// it waits until the test lets it go.
std::mutex hungMutex;
// Waiters check the flag under hungMutex, so a spurious wakeup cannot let them through, and an
// open that starts after the release passes at once.
std::condition_variable hungReleased;
bool hungReleasedFlag = false;
// Counts entries into a hung path, so a test can wait until a reader thread is really blocked.
QAtomicInt hungOpens;

// The flag is set under the lock before notifying, so no waiter misses it; it is never reset, so
// later hung opens in this process do not block.
void releaseHungFolders() {
    const std::lock_guard lock(hungMutex);
    hungReleasedFlag = true;
    hungReleased.notify_all();
}

} // namespace

// Qt lists folders through opendir(); this definition comes first for the whole process.
extern "C" DIR* opendir(const char* path) {
    // RTLD_NEXT finds the next opendir in lookup order, the library's own, and the static makes
    // dlsym run only on the first call.
    static auto* real = reinterpret_cast<DIR* (*)(const char*)>(dlsym(RTLD_NEXT, "opendir"));
    const size_t length = std::strlen(path);
    // Matches only a last path component of exactly "hung": "/mount one/hung" blocks, but
    // "/unhung" does not, because its last five bytes are "nhung". The length check keeps the
    // comparison inside the string.
    if (length >= 5 && std::strcmp(path + length - 5, "/hung") == 0) {
        // Counted before waiting, so the test sees that the reader arrived while it is still held.
        hungOpens.ref();
        std::unique_lock lock(hungMutex);
        hungReleased.wait(lock, [] { return hungReleasedFlag; });
    }
    // Once released, the folder is listed as usual.
    return real(path);
}

namespace {

// One line that tells what the view shows, whatever its kind.
QString describe(const PreviewView& view) {
    switch (view.kind()) {
    case Kind::None:
        return QStringLiteral("nothing");
    case Kind::Text:
        // Twelve characters, so notes.txt gives "first line\ns": ten letters, the newline and "s".
        return view.findChild<QPlainTextEdit*>()->toPlainText().left(12);
    case Kind::Image: {
        // Named for a screen reader by the file.
        const QSize size = static_cast<QLabel*>(view.keyTarget())->pixmap().size();
        // The key target is read as a QLabel, giving, for example, "picture.png fitting 40x30".
        return QStringLiteral("%1 fitting %2x%3")
            .arg(view.keyTarget()->accessibleName())
            .arg(size.width())
            .arg(size.height());
    }
    case Kind::Pdf: {
        // The first page, drawn upright off the UI thread, on paper rather than on the
        // pane.
        const QImage page = static_cast<QLabel*>(view.keyTarget())->pixmap().toImage();
        // The accessible name carries the page label, such as "Page 1 of 2". ", upright" is added
        // when the image is taller than wide, and ", on paper" when its top-left pixel is white.
        return view.keyTarget()->accessibleName() +
               (page.height() > page.width() ? QStringLiteral(", upright") : QString()) +
               (page.pixelColor(0, 0) == QColor(Qt::white) ? QStringLiteral(", on paper")
                                                           : QString());
    }
    case Kind::Folder: {
        QStringList names;
        // Names keep list order, so the folder row checks ordering as well: "Alpha,file2,file10",
        // with ".hidden" left out.
        const auto* list = view.findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names.join(u',');
    }
    case Kind::Facts: {
        QStringList facts;
        // A missing label is skipped, so an item with no size label describes as its name alone,
        // as "gone.txt" does.
        for (const char* name : {"previewName", "previewSize"}) {
            if (const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name)))
                facts << label->text();
        }
        // No row expects "no icon", so every Facts row also requires an icon.
        if (view.findChild<QLabel*>(QStringLiteral("previewIcon"))->pixmap().isNull())
            facts << QStringLiteral("no icon");
        return facts.join(u'|');
    }
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace

// m_dir and its files are shared by every test and are made once in initTestCase.
class PreviewWidgetsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    PreviewItem item(const QString& name) const {
        return PreviewItem{QUrl::fromLocalFile(path(name)), name};
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        // On failure, QVERIFY returns from this helper only, but the test is still marked failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    // Releasing the hung folders lets blocked reader threads finish. Restoring owner access lets
    // QTemporaryDir delete the locked folder's contents.
    void cleanupTestCase() {
        releaseHungFolders();
        QFile::setPermissions(path(QStringLiteral("locked folder")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void initTestCase() {
        QVERIFY(m_dir.isValid());
        write(QStringLiteral("notes.txt"), "first line\nsecond line\n");
        QByteArray longText;
        // The loop runs until the text passes kTextPreviewBytes. Each line holds "é", two bytes in
        // UTF-8, so a cut at the limit can fall inside a character, which the long-text test
        // checks.
        for (int i = 0; longText.size() <= PreviewView::kTextPreviewBytes; ++i)
            longText += "line " + QByteArray::number(i) + " é\n";
        write(QStringLiteral("long.txt"), longText);
        // \xe9 alone is not valid UTF-8; the row still expects "café au lait".
        write(QStringLiteral("latin1.txt"), "caf\xe9 au lait");
        // Block 0 is one long line of words, block 1 is 300 x's with no break point, and block 2
        // is "short", as the wrapping test counts.
        write(QStringLiteral("wide.txt"), "words " + QByteArray("that run on ").repeated(20) +
                                              "to the end\n" + QByteArray(300, 'x') + "\nshort\n");
        // The explicit length 9 keeps the bytes after the NUL at index 4.
        write(QStringLiteral("binary.txt"), QByteArray("text\0more", 9));
        // 18 bytes, matching its row.
        write(QStringLiteral("damaged.png"), "this is no picture");
        // 25 bytes, matching its row.
        write(QStringLiteral("damaged.pdf"), "%PDF-1.4 and then nothing");
        // 2048 zero bytes, shown as "2.0 kB" in its row.
        write(QStringLiteral("blob.bin"), QByteArray(2048, '\0'));
        write(QStringLiteral("drawing.svg"),
              "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
              "<rect width='20' height='10' fill='blue'/></svg>");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path(QStringLiteral("picture.png"))));
        // Small on disk, but more pixels than a preview decodes.
        QImage huge(9000, 9000, QImage::Format_Mono);
        huge.fill(0);
        // A one-bit image filled with zeros compresses to a small file.
        QVERIFY(huge.save(path(QStringLiteral("huge.png"))));
        {
            // Ending this scope destroys the painter and then the writer, finishing the two-page
            // PDF before any test reads it.
            QPdfWriter pdf(path(QStringLiteral("doc.pdf")));
            QPainter painter(&pdf);
            painter.drawText(100, 100, QStringLiteral("page one"));
            pdf.newPage();
            painter.drawText(100, 100, QStringLiteral("page two"));
        }
        // A FIFO opened for reading waits for a writer; its row expects facts with "0 bytes".
        QVERIFY(::mkfifo(path(QStringLiteral("pipe.txt")).toLocal8Bit().constData(), 0600) == 0);
        QDir dir(m_dir.path());
        // mkpath makes "file10" a folder, while file2 and Alpha are plain files.
        QVERIFY(dir.mkpath(QStringLiteral("folder/file10")));
        QVERIFY(dir.mkpath(QStringLiteral("folder/.hidden")));
        write(QStringLiteral("folder/file2"), "x");
        write(QStringLiteral("folder/Alpha"), "x");
        write(QStringLiteral("locked.txt"), "secret");
        // With no permissions left, the file cannot be read, yet its row still expects its size of
        // 6 bytes.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("locked.txt")), {}));
        QVERIFY(dir.mkpath(QStringLiteral("locked folder/inside")));
        // Locked only after "inside" is made; unlisted, it shows just its name.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("locked folder")), {}));
    }

    void previews_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("shown");

        QTest::newRow("text") << "notes.txt" << Kind::Text << "first line\ns";
        QTest::newRow("text not in UTF-8") << "latin1.txt" << Kind::Text << "café au lait";
        QTest::newRow("image") << "picture.png" << Kind::Image << "picture.png fitting 40x30";
        QTest::newRow("svg") << "drawing.svg" << Kind::Image << "drawing.svg fitting 20x10";
        QTest::newRow("pdf") << "doc.pdf" << Kind::Pdf << "Page 1 of 2, upright, on paper";
        QTest::newRow("folder") << "folder" << Kind::Folder << "Alpha,file2,file10";
        QTest::newRow("other data")
            << "blob.bin" << Kind::Facts << "blob.bin|2.0 kB"; // the details pane's units
        QTest::newRow("damaged image") << "damaged.png" << Kind::Facts << "damaged.png|18 bytes";
        QTest::newRow("image too large to decode")
            << "huge.png" << Kind::Facts
            << "huge.png|" + ByteCountFormatter::fileSize(QFileInfo(path("huge.png")).size());
        QTest::newRow("damaged pdf") << "damaged.pdf" << Kind::Facts << "damaged.pdf|25 bytes";
        QTest::newRow("binary text") << "binary.txt" << Kind::Facts << "binary.txt|9 bytes";
        QTest::newRow("pipe") << "pipe.txt" << Kind::Facts << "pipe.txt|0 bytes";
        // Never created, so only the name appears.
        QTest::newRow("gone") << "gone.txt" << Kind::Facts << "gone.txt";
        // Permissions do not hold back the superuser.
        if (::geteuid() != 0) {
            QTest::newRow("no permission") << "locked.txt" << Kind::Facts << "locked.txt|6 bytes";
            QTest::newRow("folder without permission")
                << "locked folder" << Kind::Facts << "locked folder";
        }
    }

    void previews() {
        QFETCH(QString, name);
        QFETCH(Kind, kind);
        QFETCH(QString, shown);

        PreviewView view;
        view.resize(400, 300);
        view.show();
        view.setPreviewItem(item(name));
        QCOMPARE(view.kind(), Kind::None); // read off the UI thread, shown when it arrives
        QTRY_COMPARE(view.kind(), kind);
        QCOMPARE(describe(view), shown);
        // Exactly one direct child widget, so earlier contents were removed rather than stacked.
        QCOMPARE(view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
    }

    void longTextShowsOnlyItsFirstPart() {
        PreviewView view;
        view.setPreviewItem(item(QStringLiteral("long.txt")));
        QTRY_COMPARE(view.kind(), Kind::Text);
        const QString text = view.findChild<QPlainTextEdit*>()->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("line 0 é\nline 1 é\n")));
        // The shown text, encoded back to UTF-8, stays within the limit.
        QVERIFY(text.toUtf8().size() <= PreviewView::kTextPreviewBytes);
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
    }

    // A narrow preview wraps long lines, even a word longer than the width, rather than
    // hiding their ends behind a horizontal scroll bar.
    void longLinesWrapWithinTheWidth() {
        PreviewView view;
        view.resize(240, 400);
        view.show();
        view.setPreviewItem(item(QStringLiteral("wide.txt")));
        QTRY_COMPARE(view.kind(), Kind::Text);
        auto* edit = view.findChild<QPlainTextEdit*>();
        // Waits until the document has been laid out at all.
        QTRY_VERIFY(edit->document()->documentLayout()->documentSize().height() > 0);
        // Laid out first at the size it was made with, then again at the view's width.
        QTRY_VERIFY(!edit->horizontalScrollBar()->isVisible());
        // A maximum of 0 means there is no horizontal range left to scroll.
        QTRY_COMPARE(edit->horizontalScrollBar()->maximum(), 0);
        const QTextDocument* document = edit->document();
        // The words line and the unbroken run of x's each wrap; "short" stays on one line.
        QVERIFY(document->findBlockByNumber(0).layout()->lineCount() > 1);
        QVERIFY(document->findBlockByNumber(1).layout()->lineCount() > 1);
        QCOMPARE(document->findBlockByNumber(2).layout()->lineCount(), 1);
    }

    void newItemReplacesTheOldContents_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("text, then an image") << "notes.txt"
                                             << "picture.png" << Kind::Image;
        QTest::newRow("pdf, then a text") << "doc.pdf"
                                          << "notes.txt" << Kind::Text;
    }
    void newItemReplacesTheOldContents() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(Kind, kind);
        PreviewView view;
        view.setPreviewItem(item(first));
        // The second item is set before the first can arrive, and the 50 ms wait gives a late
        // first result time to appear.
        view.setPreviewItem(item(second));
        QTRY_COMPARE(view.kind(), kind);
        // The first item's contents, read meanwhile, never show.
        QTest::qWait(50);
        QCOMPARE(view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
        QCOMPARE(view.kind(), kind);
        // Clearing the item leaves no contents and no key target.
        view.setPreviewItem(std::nullopt);
        QCOMPARE(view.kind(), Kind::None);
        QVERIFY(!view.keyTarget());
    }

    // Reads stuck on a hung mount lend the preview more threads: a newer item still shows,
    // also when it came before they counted as stuck.
    void stuckReadsLeaveThreadsForNewerItems() {
        QDir dir(m_dir.path());
        QVERIFY(dir.mkpath(QStringLiteral("mount one/hung")));
        QVERIFY(dir.mkpath(QStringLiteral("mount two/hung")));
        // Lowered so the two hung reads count as stuck quickly; it is set back before the release.
        PreviewView::setStuckAfter(std::chrono::milliseconds(300));
        PreviewView view;
        view.setPreviewItem(item(QStringLiteral("mount one/hung")));
        // Each wait ensures one more reader thread is blocked in opendir before the next item is
        // set.
        QTRY_COMPARE(hungOpens.loadRelaxed(), 1);
        view.setPreviewItem(item(QStringLiteral("mount two/hung")));
        QTRY_COMPARE(hungOpens.loadRelaxed(), 2);
        view.setPreviewItem(item(QStringLiteral("notes.txt")));
        QTRY_COMPARE(describe(view), QStringLiteral("first line\ns"));
        PreviewView::setStuckAfter(std::chrono::seconds(2));
        // Lets both blocked reads finish.
        releaseHungFolders();
    }

    // The window as the preview controller drives it.
    void windowFollowsTheController() {
        PreviewPanelWindow window;
        // Constructing the window makes it the shared panel.
        QCOMPARE(PreviewPanel::shared(), &window);
        PreviewPanelManager manager;
        const FilePtr file =
            File::make(QStringLiteral("long.txt"), path(QStringLiteral("long.txt")), false,
                       std::nullopt, std::nullopt);

        manager.showPreview(file, false);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("long.txt"));
        QTRY_COMPARE(window.previewView()->kind(), Kind::Text);
        // Level 4 while shown normally, 1000 in full screen, and PreviewPanel::kNormalLevel after
        // closing.
        QCOMPARE(window.level(), 4);
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);

        // Keys the controller leaves go to the contents, once.
        auto* scroll = window.findChild<QPlainTextEdit*>()->verticalScrollBar();
        QCOMPARE(scroll->value(), 0);
        // Page Down scrolls the text, and F alone leaves full screen off.
        QTest::keyClick(&window, Qt::Key_PageDown);
        QVERIFY(scroll->value() > 0);
        QTest::keyClick(&window, Qt::Key_F);
        QVERIFY(!window.isInFullScreenMode());

        // Control-Command-F: Control is Meta and Command is Ctrl here.
        QTest::keyClick(&window, Qt::Key_F, Qt::MetaModifier | Qt::ControlModifier);
        QVERIFY(window.isInFullScreenMode());
        QCOMPARE(window.level(), 1000);

        // Escape hides the window, clears the manager's file and empties the view.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QVERIFY(!manager.previewFile());
        QCOMPARE(window.previewView()->kind(), Kind::None);

        manager.showPreview(file, true);
        QVERIFY(window.isVisible());
        manager.closePreview(true);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.isInFullScreenMode());
        QCOMPARE(window.level(), PreviewPanel::kNormalLevel);
    }
};

QTEST_MAIN(PreviewWidgetsTest)
#include "PreviewWidgetsTest.moc"
