/*
 * Tests the path helpers against a small tree that initTestCase builds in the folder
 * homeDirectoryPath() reports, the same folder every tilde in the rows refers to. Checks cover
 * tilde expansion, paths as shown to the user, File identity and parent links, the parent folder
 * of typed text, path containment, typed-path completion, making Files from URLs, folder listings,
 * and clipboard and drag data. Data-driven rows write the home folder as a capital H, which each
 * test function swaps for m_home before comparing. Slots run in declaration order, so typedPaths
 * sees only initTestCase's tree; later slots add files and folders to the same home.
 */
#include "core/PathHelpers.h"
#include "core/File.h"
#include "core/FolderListing.h"
#include "core/TypedPathLookup.h"
#include "support/FileNames.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace {

// Writes content, one byte by default, creating or truncating the file; makeFileReadsProperties
// relies on that one byte for its size of 1.
void touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Sorted so comparisons ignore listing order.
QStringList names(const FileList& files) {
    QStringList out = fileNames(files);
    out.sort();
    return out;
}

} // namespace

class PathHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tildeExpansion_data();
    void tildeExpansion();
    void displayPath_data();
    void displayPath();
    void fileIdentity();
    void parentFolderPath_data();
    void parentFolderPath();
    void containment_data();
    void containment();
    void typedPaths_data();
    void typedPaths();
    void typedTildeWithANameIsThatUsersHome();
    void typedPathRunsOffTheMainThread();
    void makeFileReadsProperties();
    void listingSetsParentAndSurvivesOddNames();
    void unreadableFolderListsNothing();
    void clipboardGetsTheFileUrl();
    void dragRepresentationsInOrder();

private:
    // An absolute path without a trailing slash, as initTestCase checks, so "H/Documents" joins
    // without a doubled slash.
    QString m_home;
};

void PathHelpersTest::initTestCase() {
    m_home = homeDirectoryPath();
    QVERIFY(m_home.startsWith(u'/'));
    QVERIFY(!m_home.endsWith(u'/'));
    // A small tree in the test's own home folder.
    QDir home(m_home);
    // Tool.app is a folder with a Contents subfolder; .hidden begins with a dot and must stay out
    // of typed-path lists.
    for (const char* dir : {"Documents/Work", "Downloads", ".hidden", "Apps/Tool.app/Contents"})
        QVERIFY(home.mkpath(QString::fromLatin1(dir)));
    touch(m_home + "/Documents/Report.pdf");
    touch(m_home + "/Documents/report-draft.txt");
    touch(m_home + "/Documents/Notes.md");
    // A dot file that the ~/Documents listing must leave out.
    touch(m_home + "/Documents/.secret");
    touch(m_home + "/readme");
}

void PathHelpersTest::tildeExpansion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "H" stands for the home folder
    QTest::newRow("lone tilde") << "~"
                                << "H";
    QTest::newRow("tilde slash") << "~/"
                                 << "H";
    QTest::newRow("below home") << "~/Documents"
                                << "H/Documents";
    QTest::newRow("tilde name is not another user") << "~bob"
                                                    << "H/bob";
    QTest::newRow("inner tilde untouched") << "/a/~/b"
                                           << "/a/~/b";
    QTest::newRow("plain text") << "notes"
                                << "notes";
}

void PathHelpersTest::tildeExpansion() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // replace changes every capital H in expected, so no row may use one for anything else; "~"
    // rows compare against m_home itself.
    QCOMPARE(expandTilde(text), expected.replace(QStringLiteral("H"), m_home));
}

void PathHelpersTest::displayPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<QString>("shown");
    // The home folder shows as "~/"; folders get a trailing slash, files don't.
    QTest::newRow("home folder") << "H" << true << "~/";
    QTest::newRow("folder in home") << "H/Documents" << true << "~/Documents/";
    QTest::newRow("file in home") << "H/Documents/a.txt" << false << "~/Documents/a.txt";
    QTest::newRow("folder outside") << "/usr/share" << true << "/usr/share/";
    QTest::newRow("file outside") << "/etc/hosts" << false << "/etc/hosts";
    QTest::newRow("root") << "/" << true << "/";
    // "/home/al" against "/home/alice": a shared beginning of the name is not the home.
    QTest::newRow("sibling named like home") << "Hice/notes.txt" << false << "Hice/notes.txt";
    QTest::newRow("sibling folder named like home") << "Hice" << true << "Hice/";
}

void PathHelpersTest::displayPath() {
    QFETCH(QString, path);
    QFETCH(bool, isDirectory);
    QFETCH(QString, shown);
    // path.replace edits path in place, so the File gets the expanded path.
    const File file(QStringLiteral("x"), path.replace(QStringLiteral("H"), m_home), isDirectory, {},
                    {});
    QCOMPARE(file.displayPath(), shown.replace(QStringLiteral("H"), m_home));
}

void PathHelpersTest::fileIdentity() {
    // Two makes with equal arguments give distinct objects, compared here as pointers, that share
    // one id.
    const FilePtr a = File::make("a", "/tmp/a", false, 1, {});
    const FilePtr b = File::make("a", "/tmp/a", false, 1, {});
    QVERIFY(a != b);
    QCOMPARE(a->id(), b->id());
    QVERIFY(a->children().isEmpty());
    QVERIFY(!a->parent());
    QCOMPARE(a->url(), QUrl::fromLocalFile("/tmp/a"));
    {
        const FilePtr folder = File::make("f", "/tmp/f", true, {}, ContentType::folder());
        // A folder's URL ends with a slash, unlike a file's.
        QCOMPARE(folder->url().toString(), QStringLiteral("file:///tmp/f/"));
        a->setParent(folder);
        QCOMPARE(a->parent(), folder);
    }
    QVERIFY(!a->parent()); // a child never keeps its folder alive
}

void PathHelpersTest::parentFolderPath_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parent"); // "none" for no result
    QTest::newRow("root") << "/"
                          << "none";
    QTest::newRow("applications") << "/Applications"
                                  << "/";
    QTest::newRow("applications slash") << "/Applications/"
                                        << "/";
    // Inside the home the result keeps the tilde form and ends with a slash.
    QTest::newRow("two below home") << "~/Documents/Work"
                                    << "~/Documents/";
    QTest::newRow("documents") << "~/Documents"
                               << "~/";
    // The parent of "~" is the folder above the home, written as an absolute path; the test
    // function fills in PARENT.
    QTest::newRow("lone tilde") << "~"
                                << "PARENT/";
    QTest::newRow("plain text") << "Documents"
                                << "none";
    QTest::newRow("absolute outside home") << "/usr/share/doc"
                                           << "/usr/share/";
    QTest::newRow("sibling named like home") << "Hice/Work/x"
                                             << "Hice/Work/";
    // For "~root" the named user's tilde form is kept in the result.
    QTest::newRow("in another user's home") << "~root/a/b"
                                            << "~root/a/";
    QTest::newRow("another user's folder") << "~root/a"
                                           << "~root/";
}

void PathHelpersTest::parentFolderPath() {
    QFETCH(QString, text);
    QFETCH(QString, parent);
    text.replace(QStringLiteral("H"), m_home);
    parent.replace(QStringLiteral("H"), m_home);
    // The global qualifier calls the free function, not this class's slot of the same name.
    const auto result = ::parentFolderPath(text);
    if (parent == u"none") {
        QVERIFY(!result);
        return;
    }
    // section drops the last path segment: a home of "/tmp/x/home" gives "/tmp/x", while a home
    // right under the root, such as "/h", gives an empty string that becomes "/".
    QString above = m_home.section(u'/', 0, -2);
    if (above.isEmpty())
        above = QStringLiteral("/");
    // The slash is appended only when above isn't "/", so that case reads "/" rather than "//".
    parent.replace(QStringLiteral("PARENT/"), above == u"/" ? QStringLiteral("/") : above + u'/');
    QVERIFY(result);
    QCOMPARE(*result, parent);
}

void PathHelpersTest::containment_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    // inside excludes the folder itself; insideOrSame accepts it too.
    QTest::addColumn<bool>("insideOrSame");
    QTest::newRow("library in home") << "~/Library"
                                     << "~" << true << true;
    QTest::newRow("home in itself") << "~"
                                    << "~" << false << true;
    QTest::newRow("anything in root") << "/usr/bin"
                                      << "/" << true << true;
    QTest::newRow("root in root") << "/"
                                  << "/" << false << true;
    // "/x/Lib" is a prefix of the text "/x/Library" but not a folder that contains it.
    QTest::newRow("prefix sibling") << "/x/Library"
                                    << "/x/Lib" << false << false;
    // Dot segments are resolved before comparing.
    QTest::newRow("dot segments") << "/x/./a/../Library/y"
                                  << "/x/Library" << true << true;
    QTest::newRow("dot dot to same") << "/x/Library/.."
                                     << "/x" << false << true;
    // Letters are compared with their case.
    QTest::newRow("letter case") << "/x/library/y"
                                 << "/x/Library" << false << false;
    QTest::newRow("trailing slash") << "/x/Library/"
                                    << "/x/Library" << false << true;
    QTest::newRow("folder inside path") << "/x"
                                        << "/x/y" << false << false;
    // A composed ü and a u followed by a combining diaeresis count as the same name.
    QTest::newRow("composed vs decomposed")
        << QString::fromUtf8("/m\u00fcsic/a") << QString::fromUtf8("/mu\u0308sic") << true << true;
}

void PathHelpersTest::containment() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QFETCH(bool, insideOrSame);
    QCOMPARE(isPathInside(path, folder), inside);
    QCOMPARE(isPathInsideOrSame(path, folder), insideOrSame);
}

void PathHelpersTest::typedPaths_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Only initTestCase's entries: .hidden is left out, and files added by later slots don't exist
    // yet.
    const QStringList homeEntries{"Apps", "Documents", "Downloads", "readme"};
    QTest::newRow("lone tilde") << "~" << homeEntries;
    QTest::newRow("tilde slash") << "~/" << homeEntries;
    QTest::newRow("folder") << "~/Documents"
                            << QStringList{"Notes.md", "Report.pdf", "Work", "report-draft.txt"};
    // Prefix matching ignores case: "REP" finds both "Report.pdf" and "report-draft.txt".
    QTest::newRow("prefix any case")
        << "~/Documents/REP" << QStringList{"Report.pdf", "report-draft.txt"};
    QTest::newRow("prefix lower") << "~/do" << QStringList{"Documents", "Downloads"};
    // A full name that matches a file lists that file alone.
    QTest::newRow("existing file") << "~/Documents/Notes.md" << QStringList{"Notes.md"};
    // A folder whose name has an extension is listed like any other folder.
    QTest::newRow("bundle is listed") << "~/Apps/Tool.app" << QStringList{"Contents"};
    QTest::newRow("missing parent") << "~/Nowhere/at/all" << QStringList{};
    QTest::newRow("hidden never shown") << "~/.hid" << QStringList{};
}

void PathHelpersTest::typedPaths() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const FileList files = filesForTypedPathNow(text);
    QCOMPARE(names(files), expected);
    // Typed-path results carry no parent folder.
    for (const FilePtr& f : files)
        QVERIFY(!f->parent());
}

// "~name/" is that user's home folder, never a folder of the current user's; no such
// user lists nothing. A folder of the same name in the home folder tells them apart.
void PathHelpersTest::typedTildeWithANameIsThatUsersHome() {
    // getpwuid reads the account's name and home from the user database, independent of the home
    // folder the tests use.
    const passwd* me = ::getpwuid(::geteuid());
    QVERIFY(me && me->pw_name && me->pw_dir);
    const QString name = QString::fromLocal8Bit(me->pw_name);
    const QString realHome = QString::fromLocal8Bit(me->pw_dir);
    QVERIFY(realHome != m_home); // the tests run with a home folder of their own
    // One decoy has the real user's name and one a name no account has; each gets a folder in the
    // test home with a file named decoy.
    const QStringList decoys{name, QStringLiteral("nosuchuser-bq")};
    // The guard removes the decoys however the function ends, leaving the home tree as it was.
    const auto removeDecoys = qScopeGuard([&] {
        for (const QString& folder : decoys)
            QDir(m_home + u'/' + folder).removeRecursively();
    });
    for (const QString& folder : decoys) {
        QVERIFY(QDir(m_home).mkpath(folder));
        touch(m_home + u'/' + folder + QStringLiteral("/decoy"));
    }

    // An unknown user lists nothing, with or without the slash, although a folder of that name
    // exists in the test home.
    QCOMPARE(names(filesForTypedPathNow(QStringLiteral("~nosuchuser-bq/"))), QStringList{});
    QCOMPARE(names(filesForTypedPathNow(QStringLiteral("~nosuchuser-bq"))), QStringList{});
    // "~name/" must list the real home: no decoy appears, and every path starts with realHome.
    const FileList mine = filesForTypedPathNow(u'~' + name + u'/');
    QVERIFY(!names(mine).contains(QStringLiteral("decoy")));
    for (const FilePtr& file : mine)
        QVERIFY2(file->path().startsWith(realHome + u'/'), qPrintable(file->path()));
    // The expansion drops the trailing slash.
    QCOMPARE(expandTypedTilde(u'~' + name + QStringLiteral("/x/")),
             realHome + QStringLiteral("/x"));
}

void PathHelpersTest::typedPathRunsOffTheMainThread() {
    // QCoro::waitFor runs an event loop until the task finishes and returns its result; an empty
    // optional would mean no list came back.
    const std::optional<FileList> files =
        QCoro::waitFor(TypedPathLookup::shared().lookup(QStringLiteral("/")));
    QVERIFY(files);
    QVERIFY(!files->isEmpty());
    for (const FilePtr& f : *files) {
        // Hidden entries are left out and every path is absolute.
        QVERIFY(!f->fileName().startsWith(u'.'));
        QVERIFY(f->path().startsWith(u'/'));
    }
}

void PathHelpersTest::makeFileReadsProperties() {
    const FilePtr pdf = makeFile(QUrl::fromLocalFile(m_home + "/Documents/Report.pdf"));
    QVERIFY(pdf);
    QCOMPARE(pdf->fileName(), QStringLiteral("Report.pdf"));
    QCOMPARE(pdf->path(), m_home + "/Documents/Report.pdf");
    // touch wrote one byte.
    QCOMPARE(pdf->fileSize(), 1);
    QCOMPARE(pdf->contentType()->identifier(), QStringLiteral("com.adobe.pdf"));
    QVERIFY(!pdf->isDirectory());

    const FilePtr folder = makeFile(QUrl::fromLocalFile(m_home + "/Documents/"));
    QVERIFY(folder && folder->isDirectory());
    // The URL's trailing slash is dropped from the path, and a folder has no file size.
    QCOMPARE(folder->path(), m_home + "/Documents");
    QVERIFY(!folder->fileSize());
    QCOMPARE(folder->contentType(), ContentType::folder());

    const FilePtr bundle = makeFile(QUrl::fromLocalFile(m_home + "/Apps/Tool.app"));
    // A folder named with .app is still a directory.
    QVERIFY(bundle->isDirectory());

    touch(m_home + "/data.zzqq");
    // An unknown extension still gets a content type, one that conforms to data; a file without an
    // extension gets none, and a missing file gives a null File.
    QVERIFY(makeFile(QUrl::fromLocalFile(m_home + "/data.zzqq"))
                ->contentType()
                ->conforms(ContentType::data()));
    touch(m_home + "/noextension");
    QVERIFY(!makeFile(QUrl::fromLocalFile(m_home + "/noextension"))->contentType());
    QVERIFY(!makeFile(QUrl::fromLocalFile(m_home + "/does-not-exist")));
}

void PathHelpersTest::listingSetsParentAndSurvivesOddNames() {
    const QString dir = m_home + "/odd";
    QVERIFY(QDir().mkpath(dir));
    touch(dir + "/with space.txt");
    touch(dir + "/line\nbreak");
    // 120 é characters take 240 bytes in UTF-8, a long name that must still be listed.
    touch(dir + "/" + QString(120, u'\u00e9'));
    // A name that is not valid UTF-8 cannot be named again through Qt's paths: it is
    // left out, and the rest of the listing stands.
    const QByteArray raw = QFile::encodeName(dir) + "/bad-\xff\xfe";
    // fopen takes the raw bytes, so the file is made even though its name is not valid UTF-8.
    FILE* f = std::fopen(raw.constData(), "w");
    QVERIFY(f);
    std::fclose(f);

    const FilePtr parent = File::make("odd", dir, true, {}, ContentType::folder());
    const FileList files = listDirectory(QUrl::fromLocalFile(dir), parent);
    // Of the four files, the one with the invalid name is left out, leaving three.
    QCOMPARE(files.size(), 3);
    for (const FilePtr& file : files)
        QCOMPARE(file->parent(), parent);
    QVERIFY(names(files).contains("with space.txt"));
    QVERIFY(names(files).contains("line\nbreak"));
}

void PathHelpersTest::unreadableFolderListsNothing() {
    // root can read folders whatever their permissions, so the check would not hold.
    if (geteuid() == 0)
        QSKIP("root reads every folder");
    const QString dir = m_home + "/locked";
    QVERIFY(QDir().mkpath(dir));
    touch(dir + "/inside");
    // Empty permissions block both reading and entering the folder.
    QFile::setPermissions(dir, QFileDevice::Permissions{});
    QVERIFY(listDirectory(QUrl::fromLocalFile(dir)).isEmpty());
    // Owner permissions come back so the folder can be entered and removed again.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void PathHelpersTest::clipboardGetsTheFileUrl() {
    const FilePtr file = makeFile(QUrl::fromLocalFile(m_home + "/readme"));
    // copyToClipboard returns nothing on success.
    QVERIFY(!copyToClipboard(*file));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->urls(), QList<QUrl>{file->url()});
    // The gnome-copied-files data starts with the word copy, then a line with the file URL.
    QVERIFY(mime->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
}

void PathHelpersTest::dragRepresentationsInOrder() {
    const FilePtr file = makeFile(QUrl::fromLocalFile(m_home + "/readme"));
    // makeMimeData hands back a new object, owned here by the unique_ptr.
    std::unique_ptr<QMimeData> mime(file->makeMimeData());
    // text/uri-list must be the first format offered; the plain text is the URL string.
    QCOMPARE(mime->formats().first(), QStringLiteral("text/uri-list"));
    QCOMPARE(mime->urls(), QList<QUrl>{file->url()});
    QCOMPARE(mime->text(), file->url().toString());
}

// QTEST_MAIN creates a GUI application here, which the clipboard test needs.
QTEST_MAIN(PathHelpersTest)
#include "PathHelpersTest.moc"
