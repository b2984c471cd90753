/*
 * Checks ContentType, which turns filename extensions, identifier strings, MIME types and file
 * names into types placed in a conformance tree whose root is the item type. The data-driven slots
 * pair each input with the identifier it must resolve to and an ancestor it must conform to. The
 * other slots probe the conformance relation itself, the dynamic types made for unknown extensions
 * and MIME types, and the rule that a file name with no table entry gets whatever QMimeDatabase's
 * globs give it. Empty or malformed input is expected to give an empty result rather than a
 * fallback type.
 */
#include "platform/ContentType.h"

#include <QMimeDatabase>
#include <QTest>

class ContentTypeTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs each slot ending in _data first and feeds its rows, one call per row, to the slot
    // of the same name without the suffix.
    void extensions_data();
    void extensions();
    void identifiersResolve_data();
    void identifiersResolve();
    void conformance();
    void mimeTypes();
    void unknownExtensionIsDynamicData();
    void fileNames();
    void fileNamesAgreeWithTheMimeDatabase_data();
    void fileNamesAgreeWithTheMimeDatabase();
};

// Each row gives an extension, the identifier it must map to, and one ancestor to check. The
// ancestor need not be the direct parent, so pdf and docx are only held to data, and the eml row
// names the type itself, which needs conformance to be reflexive.
void ContentTypeTest::extensions_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("conformsTo");
    QTest::newRow("txt") << "txt"
                         << "public.plain-text"
                         << "public.text";
    // Expects the same identifier as the txt row, so extension lookup ignores case.
    QTest::newRow("upper case") << "TXT"
                                << "public.plain-text"
                                << "public.text";
    QTest::newRow("svg") << "svg"
                         << "public.svg-image"
                         << "public.image";
    QTest::newRow("pdf") << "pdf"
                         << "com.adobe.pdf"
                         << "public.data";
    QTest::newRow("mkv") << "mkv"
                         << "org.matroska.mkv"
                         << "public.movie";
    QTest::newRow("epub") << "epub"
                          << "org.idpf.epub-container"
                          << "public.data";
    QTest::newRow("doc") << "doc"
                         << "com.microsoft.word.doc"
                         << "public.content";
    QTest::newRow("docx") << "docx"
                          << "org.openxmlformats.wordprocessingml.document"
                          << "public.data";
    QTest::newRow("xlsx") << "xlsx"
                          << "org.openxmlformats.spreadsheetml.sheet"
                          << "public.spreadsheet";
    QTest::newRow("ppt") << "ppt"
                         << "com.microsoft.powerpoint.ppt"
                         << "public.presentation";
    QTest::newRow("json") << "json"
                          << "public.json"
                          << "public.text";
    QTest::newRow("html") << "html"
                          << "public.html"
                          << "public.text";
    QTest::newRow("cpp") << "cpp"
                         << "public.c-plus-plus-source"
                         << "public.source-code";
    QTest::newRow("zip") << "zip"
                         << "public.zip-archive"
                         << "public.archive";
    QTest::newRow("mp3") << "mp3"
                         << "public.mp3"
                         << "public.audio";
    QTest::newRow("ttf") << "ttf"
                         << "public.truetype-ttf-font"
                         << "public.font";
    QTest::newRow("eml") << "eml"
                         << "public.email-message"
                         << "public.email-message";
    QTest::newRow("sqlite") << "sqlite"
                            << "org.sqlite.sqlite3"
                            << "public.database";
}

// Besides the exact identifier, every extension type must reach the root item and carry a
// non-empty description.
void ContentTypeTest::extensions() {
    QFETCH(QString, extension);
    QFETCH(QString, identifier);
    QFETCH(QString, conformsTo);
    const auto type = ContentType::fromFilenameExtension(extension);
    QVERIFY(type);
    QCOMPARE(type->identifier(), identifier);
    QVERIFY(type->conforms(*ContentType::fromIdentifier(conformsTo)));
    QVERIFY(type->conforms(ContentType::item()));
    QVERIFY(!type->description().isEmpty());
}

// Each identifier is also its row name; the list holds folder and directory as separate types, and
// the root item itself.
void ContentTypeTest::identifiersResolve_data() {
    QTest::addColumn<QString>("identifier");
    for (const char* id : {"public.plain-text",
                           "public.text",
                           "public.image",
                           "public.svg-image",
                           "public.audio",
                           "public.movie",
                           "com.apple.application",
                           "public.data",
                           "com.adobe.pdf",
                           "public.archive",
                           "public.spreadsheet",
                           "public.presentation",
                           "public.content",
                           "public.source-code",
                           "public.json",
                           "public.html",
                           "public.xml",
                           "public.font",
                           "public.3d-content",
                           "public.database",
                           "public.folder",
                           "public.directory",
                           "public.email-message",
                           "com.microsoft.word.doc",
                           "org.openxmlformats.wordprocessingml.document",
                           "com.microsoft.excel.xls",
                           "org.openxmlformats.spreadsheetml.sheet",
                           "com.microsoft.powerpoint.ppt",
                           "org.openxmlformats.presentationml.presentation",
                           "org.matroska.mkv",
                           "org.idpf.epub-container",
                           "public.item"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

// Round trip: the identifier read back must equal the one asked for, and because item is in the
// list, item conforming to item is checked too.
void ContentTypeTest::identifiersResolve() {
    QFETCH(QString, identifier);
    const auto type = ContentType::fromIdentifier(identifier);
    QVERIFY(type);
    QCOMPARE(type->identifier(), identifier);
    QVERIFY(type->conforms(ContentType::item()));
}

// Conformance runs one way only: plain text conforms to text and, through the tree, to data, but
// text does not conform to plain text. Folders and bundles sit off the data branch: a folder is a
// directory but not data, and an application bundle is a package but not a folder.
void ContentTypeTest::conformance() {
    QVERIFY(ContentType::plainText().conforms(ContentType::text()));
    QVERIFY(ContentType::plainText().conforms(ContentType::data()));
    QVERIFY(!ContentType::text().conforms(ContentType::plainText()));
    QVERIFY(ContentType::folder().conforms(ContentType::directory()));
    QVERIFY(!ContentType::folder().conforms(ContentType::data()));
    QVERIFY(ContentType::applicationBundle().conforms(ContentType::package()));
    QVERIFY(!ContentType::applicationBundle().conforms(ContentType::folder()));
    QVERIFY(ContentType::sourceCode().conforms(ContentType::text()));
    QVERIFY(!ContentType::pdf().conforms(ContentType::text()));
    // An unknown identifier gives no type, whereas an unknown extension gives a dynamic one (see
    // unknownExtensionIsDynamicData).
    QVERIFY(ContentType::fromIdentifier(QStringLiteral("no.such.type")) == std::nullopt);
    // tree() starts with the type's own identifier and lists its ancestors up to item.
    const QStringList tree = ContentType::folder().tree();
    QCOMPARE(tree.first(), QStringLiteral("public.folder"));
    QVERIFY(tree.contains(QStringLiteral("public.directory")));
    QVERIFY(tree.contains(QStringLiteral("public.item")));
    // A type conforming to data is refused when the base is something else.
    QVERIFY(!ContentType::fromFilenameExtension(QStringLiteral("png"), ContentType::text()));
}

// MIME lookups ignore parameters after the semicolon, so the pdf string with a charset still
// resolves to the table's pdf identifier.
void ContentTypeTest::mimeTypes() {
    QCOMPARE(ContentType::fromMimeType(QStringLiteral("text/plain"))->identifier(),
             QStringLiteral("public.plain-text"));
    QCOMPARE(
        ContentType::fromMimeType(QStringLiteral("application/pdf; charset=binary"))->identifier(),
        QStringLiteral("com.adobe.pdf"));
    // Known to the desktop but not to our table: dynamic, filed under its ancestry.
    const auto yaml = ContentType::fromMimeType(QStringLiteral("application/x-yaml"));
    QVERIFY(yaml);
    QVERIFY(yaml->isDynamic());
    QVERIFY(yaml->conforms(ContentType::text()));
    // The dynamic identifier made for yaml must resolve back through fromIdentifier to itself.
    QCOMPARE(ContentType::fromIdentifier(yaml->identifier())->identifier(), yaml->identifier());
    // A subtype no database knows must still conform to image.
    QVERIFY(ContentType::fromMimeType(QStringLiteral("image/x-unheard-of"))
                ->conforms(ContentType::image()));
    // Text without type/subtype form and an empty string both give no type.
    QVERIFY(!ContentType::fromMimeType(QStringLiteral("not a mime type")));
    QVERIFY(!ContentType::fromMimeType(QString()));
}

// An extension nothing knows still yields a type, dynamic and conforming to data but not text; the
// empty extension yields none.
void ContentTypeTest::unknownExtensionIsDynamicData() {
    const auto type = ContentType::fromFilenameExtension(QStringLiteral("zzqq"));
    QVERIFY(type);
    QVERIFY(type->isDynamic());
    QVERIFY(type->conforms(ContentType::data()));
    QVERIFY(!type->conforms(ContentType::text()));
    QVERIFY(!ContentType::fromFilenameExtension(QString()));
}

// Names resolve by their last extension, ignoring case, or by the whole name, as with Makefile.
// Unlike fromFilenameExtension, an unmatched name such as strange.zzqq gives no type instead of a
// dynamic one.
void ContentTypeTest::fileNames() {
    QCOMPARE(ContentType::forFileName(QStringLiteral("notes.TXT"))->identifier(),
             QStringLiteral("public.plain-text"));
    QVERIFY(ContentType::forFileName(QStringLiteral("Makefile"))->conforms(ContentType::text()));
    QVERIFY(ContentType::forFileName(QStringLiteral("archive.tar.gz"))
                ->conforms(ContentType::archive()));
    QVERIFY(!ContentType::forFileName(QStringLiteral("no-extension-here")));
    QVERIFY(!ContentType::forFileName(QStringLiteral("strange.zzqq")));
}

void ContentTypeTest::fileNamesAgreeWithTheMimeDatabase_data() {
    // Names whose last extension the fixed table does not hold, so that the type comes
    // from the database's globs: plain extensions, longer ones, literal names, wildcard
    // patterns, extensions several types claim, and names nothing matches.
    QTest::addColumn<QString>("name");
    // The rows cover case variants of one name, versioned names such as libfoo.so.1, a trailing
    // tilde, and x., whose last extension is empty.
    for (const char* name : {"archive.tar.zst", "book.epub",     "letter.odt",        "sheet.XLSX",
                             "Makefile",        "makefile",      "GNUmakefile",       "Makefile.am",
                             "README",          "README.rst",    "meson.build",       "core",
                             "libfoo.so.1",     "libfoo.so.1.2", "notes.txt~",        "page.1",
                             "clip.anim5",      "main.rs",       "Main.cs",           "queue.ts",
                             "photo.jpe",       "data.zzqq",     "no-extension-here", "x.",
                             "SConscript.py"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

// The expected identifier is the database's first match mapped through fromMimeType. An empty list
// or the default type leaves it empty, and forFileName must then return nothing as well.
void ContentTypeTest::fileNamesAgreeWithTheMimeDatabase() {
    QFETCH(QString, name);
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(name);
    std::optional<QString> expected;
    if (!types.isEmpty() && !types.first().isDefault())
        expected = ContentType::fromMimeType(types.first().name())->identifier();
    const auto type = ContentType::forFileName(name);
    // Both sides are optionals, so a missing type on one side and a present one on the other fails
    // the comparison.
    QCOMPARE(type ? std::optional(type->identifier()) : std::nullopt, expected);
}

QTEST_GUILESS_MAIN(ContentTypeTest)
#include "ContentTypeTest.moc"
